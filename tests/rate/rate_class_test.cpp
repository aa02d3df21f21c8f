// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/rate_class.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

struct AverageCase {
    const char* name;
    std::uint32_t window, level, elapsed, multiplier, expected;
};

TEST(AveragedLevel, FollowsTheServersSumAndTruncates) {
    const AverageCase cases[] = {
        // 7/8 * 4000 + 1/8 * 400 = 3500 + 50
        {"worked example, first packet", 8, 4000, 400, 1, 3550},
        // 7/8 * 3550 = 3106.25; then 2717.75 and 2377.375, each truncated
        {"second packet at once", 8, 3550, 0, 1, 3106},
        {"third packet at once", 8, 3106, 0, 1, 2717},
        {"fourth packet at once", 8, 2717, 0, 1, 2377},
        // boost: 1/8 * 400 * 4 = 200 instead of 50
        {"boosted elapsed time", 8, 4000, 400, 4, 3700},
        // window 20: 19/20 * 5000 + 1/20 * 1000 = 4750 + 50
        {"window 20", 20, 5000, 1000, 1, 4800},
        // 0/1 * level + 1/1 * elapsed * m
        {"window 1 is the elapsed time", 1, 4000, 700, 4, 2800},
        {"window 0 leaves the level", 0, 4000, 700, 1, 4000},
        // 1/2 * 0xFFFFFFFF * 4 is about 8.6e9: saturates instead of wrapping
        {"beyond 32 bits saturates", 2, 0, kMax32, 4, kMax32},
    };
    for (const AverageCase& c : cases) {
        EXPECT_EQ(averagedLevel(c.window, c.level, c.elapsed, c.multiplier), c.expected) << c.name;
    }
}

TEST(NextLevel, ClampsToTheClassMaximum) {
    RateClassRecord record;
    record.windowSize = 8;
    record.maxLevel = 6000;
    EXPECT_EQ(nextLevel(record, 6000, 10'000, 1), 6000u); // 5250 + 1250 = 6500 -> 6000
    EXPECT_EQ(nextLevel(record, 4000, 400, 1), 3550u);
}

TEST(AdmissionThreshold, DependsOnTheSpeedMode) {
    RateClassRecord record;
    record.clearLevel = 3000;
    record.alertLevel = 2500;
    EXPECT_EQ(admissionThreshold(record, SpeedMode::Medium), 3050u);         // medium: clear + 50
    EXPECT_EQ(admissionThreshold(record, SpeedMode::Fast), 2550u);           // fast: alert + 50
    EXPECT_EQ(admissionThreshold(record, static_cast<SpeedMode>(1)), 3000u); // anything else: clear
    record.clearLevel = kMax32 - 10;
    EXPECT_EQ(admissionThreshold(record, SpeedMode::Medium), kMax32); // saturates instead of wrapping to 39
}

/// W 8, clear 3000, alert 2500, max 6000: the class of the worked example.
RateClass exampleClass(std::uint32_t projectedLevel, std::uint32_t projectedTick) {
    RateClass rateClass;
    rateClass.announced = {2, 8, 3000, 2500, 2000, 1000, projectedLevel, 6000, 0, 0};
    rateClass.projectedLevel = projectedLevel;
    rateClass.projectedTick = projectedTick;
    return rateClass;
}

struct AdmissionCase {
    const char* name;
    RateClass rateClass;
    std::uint32_t threshold, now, multiplier;
    std::uint16_t count;
    bool projectionChanged;
    std::uint32_t projectedLevel;
};

TEST(ProjectAdmission, CountsPacketsAboveTheThreshold) {
    RateClass window1 = exampleClass(4000, 0);
    window1.announced.windowSize = 1;
    RateClass window0 = exampleClass(4000, 0);
    window0.announced.windowSize = 0;
    RateClass lowMax = exampleClass(6000, 0);
    lowMax.announced.maxLevel = 3000;
    // A window so wide that every pass lowers the level by about 1: only the cap ends it.
    RateClass endless = exampleClass(4'000'000'000U, 0);
    endless.announced.windowSize = kMax32;
    endless.announced.maxLevel = kMax32;

    const AdmissionCase cases[] = {
        // 3550, 3106 > 3050; 2717 is not
        {"worked example at medium", exampleClass(4000, 1000), 3050, 1400, 1, 2, true, 3550},
        // 3550, 3106, 2717 > 2550; 2377 is not
        {"worked example at fast", exampleClass(4000, 1000), 2550, 1400, 1, 3, true, 3550},
        // 7/8 * 3000 = 2625 <= 3050: refused, yet the projection moves to 2625
        {"no time passed at medium", exampleClass(3000, 1000), 3050, 1000, 1, 0, true, 2625},
        // 0xFFFFFF00 + 400 wraps to 0x90: elapsed is still 400
        {"tick wrap", exampleClass(4000, 0xFFFFFF00), 3050, 0x90, 1, 2, true, 3550},
        // boost: 3500 + 200 = 3700, then 3237 > 3050, 2832 is not
        {"class 3 boost", exampleClass(4000, 1000), 3050, 1400, 4, 2, true, 3700},
        // 7750 before the clamp counts once; clamped to 3000 it stops
        {"count uses the level before the clamp", lowMax, 3050, 20'000, 1, 1, true, 3000},
        {"level 0 is unrestricted", exampleClass(0, 0), 3050, 400, 1, kUnrestricted, false, 0},
        {"window 0 is unrestricted", window0, 3050, 400, 1, kUnrestricted, false, 0},
        // level = elapsed = 5000 > 3050, then 0: the loop ends after two passes
        {"window 1", window1, 3050, 5000, 1, 1, true, 5000},
        {"count stops at 255", endless, 0, 0, 1, kUnrestricted, true, 3'999'999'999U},
    };
    for (const AdmissionCase& c : cases) {
        const Admission admission = projectAdmission(c.rateClass, c.threshold, c.now, c.multiplier);
        EXPECT_EQ(admission.count, c.count) << c.name;
        EXPECT_EQ(admission.projectionChanged, c.projectionChanged) << c.name;
        if (c.projectionChanged) {
            EXPECT_EQ(admission.projectedLevel, c.projectedLevel) << c.name;
            EXPECT_EQ(admission.projectedTick, c.now) << c.name;
        }
    }
}

} // namespace
} // namespace velmora
