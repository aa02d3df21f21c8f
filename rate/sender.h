// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/tick_worker.h"

#include <chrono>
#include <cstdint>

namespace velmora {

class Clock;
class Pacing;
class RateLimiter;
class SendQueue;
class Timer;

/// How long a sender tick waits for the previous pass.
inline constexpr std::chrono::milliseconds kSenderRunWait{500};
/// More missed ticks than this give the stuck pass up.
inline constexpr std::uint32_t kSenderMaxMisses = 5;

/// Drains the SendQueue: a worker woken by each tick of the sender timer runs one sending
/// pass. A pass takes the admitted head packets as one burst, writes it, waits 300 ms and
/// commits the rate levels of what it wrote.
///
/// A pass that misses more than five ticks is given up once: its burst, if not yet written,
/// is discarded and its sequence numbers are handed out again; a burst already handed to the
/// connection keeps its numbers. The thread is not killed and holds no lock while stuck; the
/// next pass starts at the first tick after the stuck one has returned.
class Sender {
  public:
    /// Installs itself as `senderTimer`'s tick handler; starting, stopping and the interval
    /// stay with the session and the pacing. `runWait` is how long a tick waits for the
    /// previous pass.
    Sender(SendQueue& queue, RateLimiter& limiter, Pacing& pacing, Clock& clock, Timer& senderTimer,
           std::chrono::milliseconds runWait = kSenderRunWait);

    /// One sending pass on the calling thread, for callers that drive the queue themselves.
    /// Not to be mixed with ticks while the worker runs a pass.
    void runPass();

    /// Ticks in a row at which the previous pass had not ended.
    [[nodiscard]] std::uint32_t stuckTicks() const { return m_worker.misses(); }
    /// Whether a pass was started by a tick and has not ended yet.
    [[nodiscard]] bool isPassRunning() const { return m_worker.isRunning(); }

  private:
    SendQueue& m_queue;
    RateLimiter& m_limiter;
    Pacing& m_pacing;
    Clock& m_clock;
    TickWorker m_worker; ///< last member: its thread is joined before the others go
};

} // namespace velmora
