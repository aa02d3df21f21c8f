// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/timer.h"

#include <utility>

namespace velmora::test {

/// A timer that ticks only when the test calls `fire`.
class FakeTimer : public Timer {
  public:
    void setHandler(std::function<void()> onTick) override { m_onTick = std::move(onTick); }
    void setInterval(std::uint32_t ms) override { m_interval = ms; }
    std::uint32_t interval() const override { return m_interval; }
    void start() override {
        m_enabled = true;
        ++m_starts;
    }
    void stop() override { m_enabled = false; }
    bool isEnabled() const override { return m_enabled; }

    /// Runs one tick when enabled, as the event loop would; returns whether it ran.
    bool fire() {
        if (!m_enabled || !m_onTick) return false;
        m_onTick();
        return true;
    }
    int starts() const { return m_starts; }

  private:
    std::function<void()> m_onTick;
    std::uint32_t m_interval = 0;
    bool m_enabled = false;
    int m_starts = 0;
};

} // namespace velmora::test
