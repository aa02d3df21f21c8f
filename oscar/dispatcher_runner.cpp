// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/dispatcher_runner.h"

#include "common/clock.h"
#include "common/timer.h"
#include "oscar/received_frame_queue.h"
#include "oscar/wire/flap.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

/// The longest a shut-down waits for a run in its sign-off pause.
constexpr std::uint32_t kPauseStepMs = 100;

} // namespace

DispatcherRunner::DispatcherRunner(ReceivedFrameQueue& queue, Clock& clock, Timer& dispatchTimer,
                                   FrameHandler handler, std::chrono::milliseconds runWait,
                                   std::function<void()> beforeTick)
    : m_queue(queue), m_clock(clock), m_handler(std::move(handler)),
      m_worker(
          dispatchTimer, runWait, kDispatchMaxMisses, [this](const std::stop_token& stop) { drain(stop); },
          {}, std::move(beforeTick)) {
    dispatchTimer.setInterval(kDispatchIntervalMs);
}

void DispatcherRunner::drain(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        const auto frame = m_queue.pop();
        if (!frame) return; // empty, or the lock stayed taken: the next tick tries again
        m_handler(*frame);
        if (frame->channel == static_cast<std::uint8_t>(FlapChannel::SignOff)) pauseAfterSignOff(stop);
    }
}

void DispatcherRunner::pauseAfterSignOff(const std::stop_token& stop) {
    // Counting the steps rather than reading the tick keeps the loop bounded whatever the clock does.
    for (std::uint32_t slept = 0; slept < kSignOffPauseMs && !stop.stop_requested();) {
        const std::uint32_t step = std::min(kPauseStepMs, kSignOffPauseMs - slept);
        m_clock.sleepMs(step);
        slept += step;
    }
}

} // namespace velmora
