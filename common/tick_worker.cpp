// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tick_worker.h"

#include "common/timer.h"

#include <utility>

namespace velmora {

TickWorker::TickWorker(Timer& timer, std::chrono::milliseconds runWait, std::uint32_t maxMisses, Run run,
                       std::function<void()> onAbandon, std::function<void()> beforeTick)
    : m_timer(timer), m_runWait(runWait), m_maxMisses(maxMisses), m_run(std::move(run)),
      m_onAbandon(std::move(onAbandon)), m_beforeTick(std::move(beforeTick)),
      m_worker([this](const std::stop_token& shutdown) { workerLoop(shutdown); }) {
    m_timer.setHandler([this] { onTick(); });
}

TickWorker::~TickWorker() {
    {
        // A run that waits in steps (a pause) sees this at its next step, so the join below
        // does not wait for the whole pause.
        std::lock_guard lock(m_mutex);
        m_runStop.request_stop();
    }
    m_worker.request_stop();
    m_timer.setHandler({});
    // The jthread member joins here.
}

void TickWorker::onTick() {
    if (m_beforeTick) m_beforeTick();
    std::unique_lock lock(m_mutex);
    if (m_misses > m_maxMisses && !m_abandoned) {
        m_abandoned = true;
        m_runStop.request_stop();
        if (m_onAbandon) {
            // The owner's callback may take its own locks; never under ours.
            lock.unlock();
            m_onAbandon();
            lock.lock();
        }
    }
    if (!m_wake.wait_for(lock, m_runWait, [this] { return !m_running; })) {
        ++m_misses;
        return;
    }
    m_running = true;
    m_runRequested = true;
    m_abandoned = false;
    m_misses = 0;
    m_runStop = std::stop_source();
    lock.unlock();
    m_wake.notify_all();
}

void TickWorker::runOnce() {
    const std::stop_source neverStopped;
    m_run(neverStopped.get_token());
}

std::uint32_t TickWorker::misses() const {
    std::lock_guard lock(m_mutex);
    return m_misses;
}

bool TickWorker::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void TickWorker::workerLoop(const std::stop_token& shutdown) {
    std::unique_lock lock(m_mutex);
    while (m_wake.wait(lock, shutdown, [this] { return m_runRequested; }) && !shutdown.stop_requested()) {
        m_runRequested = false;
        const std::stop_token runStop = m_runStop.get_token();
        lock.unlock();
        m_run(runStop);
        lock.lock();
        m_running = false;
        m_wake.notify_all();
    }
}

} // namespace velmora
