// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"

#include <atomic>

namespace velmora::test {

/// A clock that moves only when told to; `sleepMs` advances it instead of waiting.
class ManualClock : public Clock {
  public:
    explicit ManualClock(std::uint32_t startTick = 0) : m_tick(startTick) {}

    std::uint32_t tickMs() const override { return m_tick.load(); }
    TimeOfDay localTime() const override { return m_time; }
    void sleepMs(std::uint32_t ms) override { advance(ms); }

    void advance(std::uint32_t ms) { m_tick.fetch_add(ms); } // wraps modulo 2^32
    void setTick(std::uint32_t tick) { m_tick.store(tick); }
    void setLocalTime(TimeOfDay time) { m_time = time; }

  private:
    std::atomic<std::uint32_t> m_tick;
    TimeOfDay m_time{12, 34, 56};
};

} // namespace velmora::test
