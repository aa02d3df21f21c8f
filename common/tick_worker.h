// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace velmora {

class Timer;

/// Runs a function on one long-lived worker thread, started by the ticks of a timer.
///
/// A tick (main thread) waits at most `runWait` for the previous run. If that run is still
/// going, the tick counts a miss and does nothing else; otherwise it wakes the worker for a
/// new run and clears the count. Threads cannot be killed safely, so a run that has missed
/// more than `maxMisses` ticks is given up instead: its stop token is requested, `onAbandon`
/// runs once on the main thread so the owner can discard what the run was producing, and the
/// next run starts at the first tick after the stuck one has returned.
class TickWorker {
  public:
    /// One run. It checks `stop` between steps: a stop means shut-down or an abandoned run.
    using Run = std::function<void(const std::stop_token& stop)>;

    /// Installs itself as `timer`'s tick handler and starts the worker thread. `beforeTick`, when
    /// given, runs on the timer's thread at the start of every tick, before the run is woken.
    TickWorker(Timer& timer, std::chrono::milliseconds runWait, std::uint32_t maxMisses, Run run,
               std::function<void()> onAbandon = {}, std::function<void()> beforeTick = {});
    /// Stops the current run's token first, then removes the tick handler and joins the worker
    /// once its run, if any, has returned.
    ~TickWorker();
    TickWorker(const TickWorker&) = delete;
    TickWorker& operator=(const TickWorker&) = delete;

    /// One run on the calling thread, for callers that drive the work themselves. Not to be
    /// mixed with ticks while the worker runs.
    void runOnce();

    /// Ticks in a row at which the previous run had not ended.
    [[nodiscard]] std::uint32_t misses() const;
    /// Whether a run was started by a tick and has not returned yet.
    [[nodiscard]] bool isRunning() const;

  private:
    void onTick();
    void workerLoop(const std::stop_token& shutdown);

    Timer& m_timer;
    const std::chrono::milliseconds m_runWait;
    const std::uint32_t m_maxMisses;
    const Run m_run;
    const std::function<void()> m_onAbandon;
    const std::function<void()> m_beforeTick;

    mutable std::mutex m_mutex; ///< guards the members below; never held during a run
    std::condition_variable_any m_wake;
    bool m_runRequested = false;
    bool m_running = false;
    bool m_abandoned = false; ///< the current run was given up; reported only once
    std::uint32_t m_misses = 0;
    std::stop_source m_runStop; ///< a fresh source for every run
    std::jthread m_worker;      ///< last member: starts after everything it uses exists
};

} // namespace velmora
