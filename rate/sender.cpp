// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/sender.h"

#include "common/clock.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"

namespace velmora {

namespace {

/// The server has seen the burst by then; its levels are committed afterwards.
constexpr std::uint32_t kPauseAfterBurstMs = 300;

} // namespace

// The pass ignores its stop token: a given-up pass has already lost its unwritten burst, and
// anything it assembles afterwards is the only burst in flight, since no new pass starts
// before it returns.
Sender::Sender(SendQueue& queue, RateLimiter& limiter, Pacing& pacing, Clock& clock, Timer& senderTimer,
               std::chrono::milliseconds runWait)
    : m_queue(queue), m_limiter(limiter), m_pacing(pacing), m_clock(clock),
      m_worker(
          senderTimer, runWait, kSenderMaxMisses, [this](const std::stop_token&) { runPass(); },
          [this] { m_queue.abandonBurst(); }) {}

void Sender::runPass() {
    if (!m_queue.takeFirst()) return;
    m_queue.addFollowers(m_pacing.burstLimit());
    if (!m_queue.writeBurst()) return; // abandoned while it was being assembled
    m_clock.sleepMs(kPauseAfterBurstMs);
    m_limiter.commitSentClasses(m_queue.sentClasses());
    m_queue.finishBurst();
}

} // namespace velmora
