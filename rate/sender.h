// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace velmora {

class Clock;
class Pacing;
class RateLimiter;
class SendQueue;
class Timer;

/// Drains the SendQueue: one long-lived worker thread runs one sending pass per tick of the
/// sender timer. A pass takes the admitted head packets as one burst, writes it, waits
/// 300 ms and commits the rate levels of what it wrote.
///
/// A tick waits a bounded time for the previous pass. After more than five ticks in vain it
/// abandons that pass's unwritten burst, so a pass stuck before writing can never send numbers
/// that were handed out again; the thread itself is not killed and no lock is held while it
/// is stuck. The next pass starts at the first tick after the stuck one has returned.
class Sender {
  public:
    /// Installs itself as `senderTimer`'s tick handler. `runWait` is how long a tick waits
    /// for the previous pass.
    Sender(SendQueue& queue, RateLimiter& limiter, Pacing& pacing, Clock& clock, Timer& senderTimer,
           std::chrono::milliseconds runWait = std::chrono::milliseconds(500));
    /// Removes the tick handler and joins the worker once its current pass, if any, ends.
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    /// The timer's tick (main thread): starts a pass on the worker unless the last one is
    /// still running after `runWait`.
    void onTick();
    /// One sending pass on the calling thread, for callers that drive the queue themselves.
    /// Not to be mixed with ticks while the worker runs a pass.
    void runPass();

    /// Ticks in a row at which the previous pass had not ended.
    [[nodiscard]] std::uint16_t stuckTicks() const;
    /// Whether a pass was started by a tick and has not ended yet.
    [[nodiscard]] bool isPassRunning() const;

  private:
    void workerLoop(const std::stop_token& stop);

    SendQueue& m_queue;
    RateLimiter& m_limiter;
    Pacing& m_pacing;
    Clock& m_clock;
    Timer& m_senderTimer;
    const std::chrono::milliseconds m_runWait;
    std::atomic<std::uint16_t> m_stuckTicks{0};

    mutable std::mutex m_mutex; ///< guards the two flags below; never held during a pass
    std::condition_variable_any m_wake;
    bool m_passRequested = false;
    bool m_passRunning = false;
    std::jthread m_worker; ///< last member: starts after everything it uses exists
};

} // namespace velmora
