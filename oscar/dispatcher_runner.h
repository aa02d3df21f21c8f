// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/tick_worker.h"
#include "oscar/received_frame.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

namespace velmora {

class Clock;
class ReceivedFrameQueue;
class Timer;

/// How long a dispatcher tick waits for the previous run.
inline constexpr std::chrono::milliseconds kDispatchRunWait{100};
/// More missed ticks than this give the stuck run up.
inline constexpr std::uint32_t kDispatchMaxMisses = 15;
/// The dispatcher's tick interval.
inline constexpr std::uint32_t kDispatchIntervalMs = 1000;
/// The pause after a sign-off (channel 4) frame, which holds back every frame behind it.
inline constexpr std::uint32_t kSignOffPauseMs = 5000;

/// Drains the ReceivedFrameQueue on a worker thread woken by each tick of the dispatch timer
/// (Timer1). A run pops frames until the queue is empty or a pop times out and hands each to
/// the frame handler, which acts on it by channel.
///
/// A run that misses more than 15 ticks is given up: it handles no frame after the one it is
/// stuck in, and the frames behind it wait for the next run.
class DispatcherRunner {
  public:
    /// Acts on one frame; called on the worker thread (or the caller's, for `runOnce`).
    using FrameHandler = std::function<void(const ReceivedFrame& frame)>;

    /// Installs itself as `dispatchTimer`'s tick handler and sets its interval to 1000 ms;
    /// starting and stopping the timer stays with the session. `runWait` is how long a tick
    /// waits for the previous run.
    /// `beforeTick` runs on the timer's thread at every tick before the run is woken: the frame
    /// reader takes up input it held back while the queue was full.
    DispatcherRunner(ReceivedFrameQueue& queue, Clock& clock, Timer& dispatchTimer, FrameHandler handler,
                     std::chrono::milliseconds runWait = kDispatchRunWait,
                     std::function<void()> beforeTick = {});

    /// One run on the calling thread.
    void runOnce() { m_worker.runOnce(); }
    /// Ticks in a row at which the previous run had not ended.
    [[nodiscard]] std::uint32_t misses() const { return m_worker.misses(); }
    /// Whether a run started by a tick has not returned yet.
    [[nodiscard]] bool isRunning() const { return m_worker.isRunning(); }

  private:
    void drain(const std::stop_token& stop);
    /// Sleeps kSignOffPauseMs through the Clock in short steps, ending early on a stop.
    void pauseAfterSignOff(const std::stop_token& stop);

    ReceivedFrameQueue& m_queue;
    Clock& m_clock;
    const FrameHandler m_handler;
    TickWorker m_worker; ///< last member: its thread is joined before the others go
};

} // namespace velmora
