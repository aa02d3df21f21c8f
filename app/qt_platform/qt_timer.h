// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/timer.h"

#include <atomic>
#include <memory>

class QTimer;

namespace velmora {

/// A Timer on a QTimer of the thread that creates it (the main thread). Calls from other
/// threads record the wanted state at once (so isEnabled and interval answer at once) and
/// hand the change to the timer's thread, where the last wanted state is applied.
class QtTimer : public Timer {
  public:
    QtTimer();
    ~QtTimer() override;

    void setHandler(std::function<void()> onTick) override;
    void setInterval(std::uint32_t ms) override;
    std::uint32_t interval() const override;
    void start() override;
    void stop() override;
    bool isEnabled() const override;

  private:
    void applyOnTimerThread();

    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_onTick;
    std::atomic<bool> m_enabled{false};
    std::atomic<std::uint32_t> m_interval{1000};
    /// Bumped by every call that must restart the count; the timer thread restarts when it
    /// sees a generation it has not applied yet.
    std::atomic<std::uint64_t> m_generation{0};
    std::uint64_t m_appliedGeneration = 0;
};

} // namespace velmora
