// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace velmora {

/// A repeating timer with one duty. Ticks arrive on the main thread; start and stop may be
/// called from any thread and take effect in call order.
class Timer {
  public:
    virtual ~Timer() = default;
    /// The function run on every tick while the timer is enabled.
    virtual void setHandler(std::function<void()> onTick) = 0;
    /// Changes the interval; an enabled timer starts counting the new interval afresh.
    virtual void setInterval(std::uint32_t ms) = 0;
    [[nodiscard]] virtual std::uint32_t interval() const = 0;
    /// Enables the timer; the first tick comes one interval later. Starting an enabled
    /// timer changes nothing.
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
};

} // namespace velmora
