// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/rate_class.h"

#include "common/clock.h"

#include <algorithm>
#include <limits>

namespace velmora {

std::uint32_t averagedLevel(std::uint32_t windowSize, std::uint32_t level, std::uint32_t elapsedMs,
                            std::uint32_t multiplier) {
    if (windowSize == 0) return level; // no division by zero: an empty window does not move
    const long double w = windowSize;
    // Kept in the server's evaluation order so that truncation gives the same integers.
    const long double value = ((w - 1) / w) * level + (1 / w) * elapsedMs * multiplier;
    // A long idle time with the boost can exceed 32 bits; converting that would be undefined.
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    if (value >= static_cast<long double>(kMax)) return kMax;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t nextLevel(const RateClassRecord& rateClass, std::uint32_t level, std::uint32_t elapsedMs,
                        std::uint32_t multiplier) {
    return std::min(averagedLevel(rateClass.windowSize, level, elapsedMs, multiplier), rateClass.maxLevel);
}

std::uint32_t admissionThreshold(const RateClassRecord& rateClass, SpeedMode speedMode) {
    // Saturating, so that an absurd announced level cannot wrap into a tiny threshold.
    const auto plusMargin = [](std::uint32_t level) {
        constexpr std::uint32_t kMargin = 50;
        return level > std::numeric_limits<std::uint32_t>::max() - kMargin
                   ? std::numeric_limits<std::uint32_t>::max()
                   : level + kMargin;
    };
    switch (speedMode) {
    case SpeedMode::Medium:
        return plusMargin(rateClass.clearLevel);
    case SpeedMode::Fast:
        return plusMargin(rateClass.alertLevel);
    default:
        return rateClass.clearLevel;
    }
}

Admission projectAdmission(const RateClass& rateClass, std::uint32_t threshold, std::uint32_t now,
                           std::uint32_t multiplier) {
    const RateClassRecord& announced = rateClass.announced;
    Admission result;
    std::uint32_t level = rateClass.projectedLevel;
    if (level == 0 || announced.windowSize == 0) return result;

    result.count = 0;
    std::uint32_t elapsed = tickDiff(now, rateClass.projectedTick);
    do {
        // The count compares the level before the clamp; the projection keeps the clamped one.
        const std::uint32_t averaged = averagedLevel(announced.windowSize, level, elapsed, multiplier);
        if (averaged > threshold) ++result.count;
        level = std::min(averaged, announced.maxLevel);
        if (!result.projectionChanged) {
            result.projectionChanged = true;
            result.projectedLevel = level;
            result.projectedTick = now;
        }
        elapsed = 0;
    } while (level > threshold && result.count < kUnrestricted);
    return result;
}

} // namespace velmora
