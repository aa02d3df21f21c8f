// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/timer.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

namespace velmora::test {

/// A timer that keeps its due time on a ManualClock, so a test can let minutes pass and see
/// every tick that falls into them, in time order (`advanceTime`).
class VirtualTimer : public Timer {
  public:
    explicit VirtualTimer(ManualClock& clock) : m_clock(clock) {}

    void setHandler(std::function<void()> onTick) override { m_onTick = std::move(onTick); }
    void setInterval(std::uint32_t ms) override {
        m_interval = ms;
        if (m_enabled) m_due = now() + ms;
    }
    std::uint32_t interval() const override { return m_interval; }
    void start() override {
        if (m_enabled) return;
        m_enabled = true;
        m_due = now() + m_interval;
    }
    void stop() override { m_enabled = false; }
    bool isEnabled() const override { return m_enabled; }

    /// The clock tick of the next tick; meaningful while enabled.
    [[nodiscard]] std::uint32_t due() const { return m_due; }
    /// Runs one tick and schedules the next, as the event loop would at the due time.
    void fire() {
        m_due = now() + m_interval;
        if (m_onTick) m_onTick();
    }

  private:
    [[nodiscard]] std::uint32_t now() const { return m_clock.tickMs(); }

    ManualClock& m_clock;
    std::function<void()> m_onTick;
    std::uint32_t m_interval = 0;
    std::uint32_t m_due = 0;
    bool m_enabled = false;
};

/// Lets `ms` pass on `clock`, firing each of `timers` whenever it falls due, earliest first.
/// Ticks the clock does not reach wait. Fails the test instead of looping on a timer with
/// interval 0. The clock must not wrap during the call.
inline void advanceTime(ManualClock& clock, std::initializer_list<VirtualTimer*> timers, std::uint32_t ms) {
    const std::uint32_t end = clock.tickMs() + ms;
    constexpr int kMaxTicks = 10000;
    for (int ticks = 0; ticks < kMaxTicks; ++ticks) {
        VirtualTimer* next = nullptr;
        for (VirtualTimer* timer : timers) {
            if (timer->isEnabled() && timer->due() <= end &&
                (next == nullptr || timer->due() < next->due())) {
                next = timer;
            }
        }
        if (next == nullptr) {
            clock.setTick(end);
            return;
        }
        if (next->due() > clock.tickMs()) clock.setTick(next->due());
        next->fire();
    }
    ADD_FAILURE() << "timers kept firing: more than " << kMaxTicks << " ticks";
}

} // namespace velmora::test
