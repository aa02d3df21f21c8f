// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/sender.h"

#include "common/clock.h"
#include "common/timer.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"

namespace velmora {

namespace {

/// The server has seen the burst by then; its levels are committed afterwards.
constexpr std::uint32_t kPauseAfterBurstMs = 300;
/// More stuck ticks than this abandon the pass's burst.
constexpr std::uint16_t kMaxStuckTicks = 5;

} // namespace

Sender::Sender(SendQueue& queue, RateLimiter& limiter, Pacing& pacing, Clock& clock, Timer& senderTimer,
               std::chrono::milliseconds runWait)
    : m_queue(queue), m_limiter(limiter), m_pacing(pacing), m_clock(clock), m_senderTimer(senderTimer),
      m_runWait(runWait), m_worker([this](const std::stop_token& stop) { workerLoop(stop); }) {
    m_senderTimer.setHandler([this] { onTick(); });
}

// The worker's jthread then asks it to stop, which wakes its wait, and joins it.
Sender::~Sender() { m_senderTimer.setHandler({}); }

void Sender::onTick() {
    if (!m_senderTimer.isEnabled()) return;
    if (m_stuckTicks.load() > kMaxStuckTicks) m_queue.abandonBurst();
    std::unique_lock lock(m_mutex);
    if (!m_wake.wait_for(lock, m_runWait, [this] { return !m_passRunning; })) {
        m_stuckTicks.fetch_add(1);
        return;
    }
    m_passRunning = true;
    m_passRequested = true;
    m_stuckTicks.store(0);
    lock.unlock();
    m_wake.notify_all();
}

void Sender::runPass() {
    if (!m_queue.takeFirst()) return;
    m_queue.addFollowers(m_pacing.burstLimit());
    if (!m_queue.writeBurst()) return; // abandoned while it was being assembled
    m_clock.sleepMs(kPauseAfterBurstMs);
    m_limiter.commitSentClasses(m_queue.sentClasses());
    m_queue.finishBurst();
}

std::uint16_t Sender::stuckTicks() const { return m_stuckTicks.load(); }

bool Sender::isPassRunning() const {
    std::lock_guard lock(m_mutex);
    return m_passRunning;
}

void Sender::workerLoop(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    while (m_wake.wait(lock, stop, [this] { return m_passRequested; })) {
        m_passRequested = false;
        lock.unlock();
        runPass();
        lock.lock();
        m_passRunning = false;
        m_wake.notify_all();
    }
}

} // namespace velmora
