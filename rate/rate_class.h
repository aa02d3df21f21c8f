// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"

#include <cstdint>

namespace velmora {

/// What the server announces for one rate class (SNAC 01,07 and 01,0A class records).
struct RateClassRecord {
    std::uint16_t classId = 0; ///< 0 never names a class
    std::uint32_t windowSize = 0;
    std::uint32_t clearLevel = 0;
    std::uint32_t alertLevel = 0;
    std::uint32_t limitLevel = 0;
    std::uint32_t disconnectLevel = 0;
    std::uint32_t currentLevel = 0;
    std::uint32_t maxLevel = 0;
    std::uint32_t lastTime = 0; ///< milliseconds since the class was last used
    std::uint8_t state = 0;     ///< stored, never used

    bool operator==(const RateClassRecord&) const = default;
};

/// One rate class with the local replay of its level. `announced.currentLevel` is the
/// committed level: the server's value at first, then the local computation after each
/// packet actually sent.
struct RateClass {
    RateClassRecord announced;
    std::uint32_t lastCommitTick = 0; ///< tick of the last committed packet
    std::uint32_t projectedLevel = 0; ///< scratch level of the admission test
    std::uint32_t projectedTick = 0;  ///< tick belonging to `projectedLevel`
};

/// The admission answer meaning "no limit": a full count, also for unknown classes.
inline constexpr std::uint16_t kUnrestricted = 255;

/// Elapsed time counts this many times over for class 3 while the boost is on.
inline constexpr std::uint32_t kClass3BoostFactor = 4;

/// The moving average after one more packet, truncated toward zero but not yet clamped to
/// the class maximum: trunc(((W - 1) / W) * level + (1 / W) * elapsed * multiplier) in long
/// double. A window of 1 gives elapsed * multiplier; a window of 0 (never sent by servers)
/// leaves the level as it is. Results beyond 32 bits saturate at 0xFFFFFFFF.
[[nodiscard]] std::uint32_t averagedLevel(std::uint32_t windowSize, std::uint32_t level,
                                          std::uint32_t elapsedMs, std::uint32_t multiplier);

/// `averagedLevel` clamped to the class maximum: the level a packet sent now leaves behind.
[[nodiscard]] std::uint32_t nextLevel(const RateClassRecord& rateClass, std::uint32_t level,
                                      std::uint32_t elapsedMs, std::uint32_t multiplier);

/// Which threshold the admission test uses. The numbers are the ones the program has always
/// kept; a value outside the two named ones tests against the bare clear level.
enum class SpeedMode : std::uint16_t {
    Medium = 0, ///< also at slow speed, which leaves the pace to the sender timer
    Fast = 2,
};

/// The mode of a chat speed: only fast speed has a mode of its own.
[[nodiscard]] constexpr SpeedMode speedModeOf(ChatSpeed speed) {
    return speed == ChatSpeed::Fast ? SpeedMode::Fast : SpeedMode::Medium;
}

/// The level the admission test must stay above: `clearLevel` + 50 at medium speed,
/// `alertLevel` + 50 at fast speed, `clearLevel` for any other mode.
[[nodiscard]] std::uint32_t admissionThreshold(const RateClassRecord& rateClass, SpeedMode speedMode);

/// The outcome of one admission test.
struct Admission {
    std::uint16_t count = kUnrestricted; ///< packets that could go now; 0 refuses
    bool projectionChanged = false;      ///< whether the fields below are to be stored
    std::uint32_t projectedLevel = 0;    ///< level after the first packet, clamped
    std::uint32_t projectedTick = 0;
};

/// How many packets of `rateClass` could go at `now`, starting from its projection and
/// staying above `threshold`. Unrestricted (no projection change) for a level of 0 or a
/// window of 0. The count stops at kUnrestricted, which keeps every zero and non-zero answer
/// and bounds the loop for any window.
[[nodiscard]] Admission projectAdmission(const RateClass& rateClass, std::uint32_t threshold,
                                         std::uint32_t now, std::uint32_t multiplier);

} // namespace velmora
