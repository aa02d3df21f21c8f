// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"
#include "oscar/received_frame.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace velmora {

/// How long a push or pop waits for the queue's lock.
inline constexpr std::chrono::milliseconds kReceivedFrameLockWait{5000};

/// Outcome of a push; on anything but Queued the frame stays with the caller.
enum class FramePushResult {
    Queued,       ///< appended at the tail
    Full,         ///< the queue holds its maximum of frames or payload bytes
    LockTimedOut, ///< the lock was not free within the wait
};

/// The first-in first-out hand-over of received frames from the frame reader to the
/// dispatcher. It lives as long as the program, so frames from the login connection may
/// still be dispatched after the switch to the BOS server.
///
/// Its lock is held only for the in-memory list operation, never across a read or a handler,
/// so a stuck reader or dispatcher cannot keep it taken.
class ReceivedFrameQueue {
  public:
    /// Far more than a server sends between two dispatcher runs, even across the 5 s pause
    /// after a sign-off frame; a peer that floods past it is held back by the reader.
    static constexpr std::size_t kMaxFrames = 10000;
    /// 128 frames of the largest size.
    static constexpr std::size_t kMaxPayloadBytes = 8 * 1024 * 1024;

    /// `lockWait` bounds how long a push or pop waits for the lock.
    explicit ReceivedFrameQueue(std::chrono::milliseconds lockWait = kReceivedFrameLockWait);

    /// Appends `frame` at the tail unless the queue is full or its lock stays taken; a frame
    /// that is not queued is left as it was.
    [[nodiscard]] FramePushResult push(ReceivedFrame&& frame);
    /// Removes the head; empty when the queue is empty or its lock stays taken.
    [[nodiscard]] std::optional<ReceivedFrame> pop();

    /// The queue's lock, for tests that hold it the way a stuck push or pop would.
    [[nodiscard]] BinaryLock& lockForTesting() { return m_lock; }

  private:
    const std::chrono::milliseconds m_lockWait;
    BinaryLock m_lock; ///< guards the two members below
    std::deque<ReceivedFrame> m_frames;
    std::size_t m_payloadBytes = 0;
};

} // namespace velmora
