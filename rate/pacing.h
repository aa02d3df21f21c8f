// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rate/rate_class.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace velmora {

class ConsolePort;
class RateLimiter;
class SettingsStore;
class Timer;

/// How fast the sender drains the queue: timer intervals in ms and burst sizes.
struct PacingValues {
    std::uint16_t tickInterval = 1000;  ///< the sender timer in normal operation
    std::uint16_t tickMild = 2000;      ///< after a mild slow-down notice
    std::uint16_t tickStrong = 4000;    ///< after a stronger one
    std::uint16_t tickSevere = 8000;    ///< after the strongest one
    std::uint16_t normalBurstLimit = 4; ///< restored when the server reports normal operation
    std::uint16_t burstLimit = 4;       ///< most packets in one burst

    bool operator==(const PacingValues&) const = default;
};

/// Chooses the sender's pace from the chat speed, the number of chat members and the
/// server's rate notices, and reacts to the rate parameters and rate changes the dispatcher
/// hands over. Called on the main thread and the dispatcher thread; read by the sender.
class Pacing {
  public:
    /// The number of contacts in the chat now.
    using MemberCount = std::function<std::size_t()>;

    Pacing(RateLimiter& limiter, SettingsStore& settings, ConsolePort& console, Timer& senderTimer,
           MemberCount memberCount);

    [[nodiscard]] PacingValues values() const;
    [[nodiscard]] std::uint16_t burstLimit() const;

    /// Sets the values for the chat speed: fixed at medium and fast (with the matching
    /// admission mode), by member count at slow speed, where it also sets the timer's
    /// interval. Called after every change of chat membership and of the chat speed.
    void recomputePacing();

    /// After the classes of a rate-parameters reply (01,07) are registered: a reply without
    /// class 3 during sign-on warns and switches the chat to slow speed.
    void onRateParameters(bool signOnInProgress, bool class3Announced);

    /// A rate-change notice (01,0A) with its code and class record: at slow speed codes 4
    /// and 8 speed the sender up, slow it down or pause it; otherwise code 8 for the class of
    /// outgoing messages ends the class-3 boost. The record of codes 2, 4 and 8 then updates
    /// the class; other codes carry no record and change nothing.
    void onRateChange(std::uint16_t code, const RateClassRecord& record);

  private:
    void reactAtSlowSpeed(std::uint16_t code, const RateClassRecord& record);
    void slowDown(const RateClassRecord& record);
    void writeSystemLine(const char* utf8Text);

    RateLimiter& m_limiter;
    SettingsStore& m_settings;
    ConsolePort& m_console;
    Timer& m_senderTimer;
    MemberCount m_memberCount;
    mutable std::mutex m_mutex; ///< guards m_values; never held while calling out
    PacingValues m_values;
};

} // namespace velmora
