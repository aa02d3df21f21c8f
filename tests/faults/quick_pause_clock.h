// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/qt_platform/qt_clock.h"
#include "common/clock.h"

namespace velmora::test {

/// The real clock, except that a worker's sleep lasts a tenth of what it asks for. The
/// dispatcher's 5000 ms pause after a sign-off frame then takes 500 ms, so a sign-on over
/// loopback takes a few Timer1 ticks instead of ten seconds; the ticks and the timers stay real.
class QuickPauseClock : public Clock {
  public:
    static constexpr std::uint32_t kSleepDivisor = 10;

    [[nodiscard]] std::uint32_t tickMs() const override { return m_clock.tickMs(); }
    [[nodiscard]] TimeOfDay localTime() const override { return m_clock.localTime(); }
    void sleepMs(std::uint32_t ms) override { m_clock.sleepMs(ms / kSleepDivisor); }

  private:
    QtClock m_clock;
};

} // namespace velmora::test
