// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/received_frame_queue.h"

#include <utility>

namespace velmora {

ReceivedFrameQueue::ReceivedFrameQueue(std::chrono::milliseconds lockWait) : m_lockWait(lockWait) {}

FramePushResult ReceivedFrameQueue::push(ReceivedFrame&& frame) {
    // When the wait runs out, neither member is touched and the frame stays unmoved with the
    // caller.
    const TimedLockGuard guard(m_lock, m_lockWait);
    if (!guard) return FramePushResult::LockTimedOut;
    // Both limits bound memory: the count for empty frames, the bytes for large ones.
    if (m_frames.size() >= kMaxFrames || frame.payload.size() > kMaxPayloadBytes - m_payloadBytes) {
        return FramePushResult::Full;
    }
    m_payloadBytes += frame.payload.size();
    m_frames.push_back(std::move(frame));
    return FramePushResult::Queued;
}

std::optional<ReceivedFrame> ReceivedFrameQueue::pop() {
    const TimedLockGuard guard(m_lock, m_lockWait);
    // A lock that stays taken and an empty queue both give nullopt, so callers cannot tell them
    // apart.
    if (!guard || m_frames.empty()) return std::nullopt;
    ReceivedFrame frame = std::move(m_frames.front());
    m_frames.pop_front();
    // This subtracts exactly what push added for this frame, so the byte count stays the sum of
    // the queued payloads.
    m_payloadBytes -= frame.payload.size();
    return frame;
}

} // namespace velmora
