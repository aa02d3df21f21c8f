// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora {

/// Local wall-clock time of day, for time stamps.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// The system's millisecond tick and local time. Ticks are 32 bits wide and wrap:
/// differences are always taken modulo 2^32 (`tickDiff`).
class Clock {
  public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual std::uint32_t tickMs() const = 0;
    [[nodiscard]] virtual TimeOfDay localTime() const = 0;
    /// Blocks the calling worker for `ms`; a test clock advances its tick instead of waiting.
    virtual void sleepMs(std::uint32_t ms) = 0;
};

/// Milliseconds from `earlier` to `later` across a wrap of the 32-bit tick.
[[nodiscard]] constexpr std::uint32_t tickDiff(std::uint32_t later, std::uint32_t earlier) {
    return later - earlier;
}

/// "[hh:mm:ss]" of `time`, without a trailing space.
[[nodiscard]] inline std::string timeStamp(const TimeOfDay& time) {
    char stamp[40]; // room for three ints of any value
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d]", time.hour, time.minute, time.second);
    return stamp;
}

/// "[hh:mm:ss] " of `time`, with the trailing space: the stamp of chat lines.
[[nodiscard]] inline std::string chatTimeStamp(const TimeOfDay& time) { return timeStamp(time) + ' '; }

} // namespace velmora
