// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/qt_platform/qt_timer.h"
#include "common/timer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace velmora::test {

/// A real Qt timer that counts its ticks, and that a test can make tick at once when what it
/// times is known to be over and only the waiting is left (a 60-second login wait, say).
class ObservedTimer : public Timer {
  public:
    void setHandler(std::function<void()> onTick) override {
        m_onTick = std::move(onTick);
        m_timer.setHandler([this] { tick(); });
    }
    void setInterval(std::uint32_t ms) override { m_timer.setInterval(ms); }
    [[nodiscard]] std::uint32_t interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    [[nodiscard]] bool isEnabled() const override { return m_timer.isEnabled(); }

    /// Ticks so far, on the main thread.
    [[nodiscard]] std::uint64_t ticks() const { return m_ticks.load(); }
    /// Runs one tick now, as if the interval had run out; false when the timer is not enabled.
    bool fireNow() {
        if (!isEnabled()) return false;
        tick();
        return true;
    }

  private:
    void tick() {
        ++m_ticks;
        if (m_onTick) m_onTick();
    }

    QtTimer m_timer;
    std::function<void()> m_onTick;
    std::atomic<std::uint64_t> m_ticks{0};
};

} // namespace velmora::test
