// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/received_frame_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace velmora::test {

using namespace std::chrono_literals;

class ReceivedFrameQueueTest : public ::testing::Test {
  protected:
    // Builds a channel-2 frame whose sequence is n truncated to 16 bits. Up to the first four
    // payload bytes hold n, low byte first, so frames differ even where sequences repeat past
    // 65535. For example, n = 258 with size 4 gives payload {0x02, 0x01, 0x00, 0x00}. With
    // payloadSize 0, the std::min bound skips the loop and the payload stays empty.
    static ReceivedFrame frameNumbered(std::uint32_t n, std::size_t payloadSize = 4) {
        ReceivedFrame frame{2, static_cast<std::uint16_t>(n), std::vector<std::uint8_t>(payloadSize, 0)};
        for (std::size_t i = 0; i < std::min<std::size_t>(payloadSize, 4); ++i) {
            frame.payload[i] = static_cast<std::uint8_t>(n >> (8 * i));
        }
        return frame;
    }
};

// pop() yields a value that tests false when nothing is queued. An empty-payload frame queues like
// any other and keeps its FIFO place between frames 1 and 2.
TEST_F(ReceivedFrameQueueTest, PopsInPushOrderAndFailsWhenEmpty) {
    ReceivedFrameQueue queue;
    EXPECT_FALSE(queue.pop());
    const ReceivedFrame empty{5, 9, {}};
    ASSERT_EQ(queue.push(frameNumbered(1)), FramePushResult::Queued);
    ASSERT_EQ(queue.push(ReceivedFrame(empty)), FramePushResult::Queued);
    ASSERT_EQ(queue.push(frameNumbered(2)), FramePushResult::Queued);
    EXPECT_EQ(queue.pop(), frameNumbered(1));
    EXPECT_EQ(queue.pop(), empty);
    EXPECT_EQ(queue.pop(), frameNumbered(2));
    EXPECT_FALSE(queue.pop());
}

TEST_F(ReceivedFrameQueueTest, PushAndPopGiveUpWhenTheLockStaysTaken) {
    // The queue waits at most 20ms for its lock. Holding that lock from the test makes both push
    // and pop run out that wait.
    ReceivedFrameQueue queue(20ms);
    ASSERT_EQ(queue.push(frameNumbered(1)), FramePushResult::Queued);
    BinaryLock& lock = queue.lockForTesting();
    ASSERT_TRUE(lock.tryLock());
    EXPECT_EQ(queue.push(frameNumbered(2)), FramePushResult::LockTimedOut);
    // Because a timed-out pop looks like an empty queue, a caller cannot tell the two apart from
    // pop() alone.
    EXPECT_FALSE(queue.pop()) << "a pop that times out fails like an empty one";
    lock.unlock();

    // After unlock, frame 1 is still first and frame 2 is absent, so neither timed-out call
    // changed the contents.
    EXPECT_EQ(queue.pop(), frameNumbered(1)) << "the timed-out pop took nothing";
    EXPECT_FALSE(queue.pop()) << "the timed-out push added nothing";
}

// Of 100000 pushes, only the first kMaxFrames are queued and every later one reports Full. Nothing
// already queued is evicted, so frame 0 still comes out first.
TEST_F(ReceivedFrameQueueTest, FloodStopsAtTheFrameCapAndKeepsTheOldestFrames) {
    ReceivedFrameQueue queue;
    constexpr std::uint32_t kFlood = 100000;
    std::uint32_t queued = 0;
    std::uint32_t full = 0;
    for (std::uint32_t n = 0; n < kFlood; ++n) {
        const auto result = queue.push(frameNumbered(n));
        queued += result == FramePushResult::Queued ? 1 : 0;
        full += result == FramePushResult::Full ? 1 : 0;
    }
    EXPECT_EQ(queued, ReceivedFrameQueue::kMaxFrames);
    EXPECT_EQ(full, kFlood - ReceivedFrameQueue::kMaxFrames);

    EXPECT_EQ(queue.pop(), frameNumbered(0));
    EXPECT_EQ(queue.push(frameNumbered(kFlood)), FramePushResult::Queued) << "a pop makes room for one";
    EXPECT_EQ(queue.push(frameNumbered(kFlood + 1)), FramePushResult::Full);
    // The loop starts at 1 because frame 0 was popped above, and frame kFlood, pushed after that
    // pop, comes out last.
    for (std::uint32_t n = 1; n < ReceivedFrameQueue::kMaxFrames; ++n) {
        ASSERT_EQ(queue.pop(), frameNumbered(n));
    }
    EXPECT_EQ(queue.pop(), frameNumbered(kFlood));
    EXPECT_FALSE(queue.pop());
}

// The byte cap is 8 MiB (8388608). After 128 full frames, 128 bytes remain. A 129-byte payload is
// refused, and a 128-byte one fits exactly, leaving 0.
TEST_F(ReceivedFrameQueueTest, PayloadBytesAreCappedToo) {
    ReceivedFrameQueue queue;
    // 128 frames of 65535 bytes leave 128 bytes of the 8 MiB: 8388608 - 128 * 65535 = 128.
    for (std::uint32_t n = 0; n < 128; ++n)
        ASSERT_EQ(queue.push(frameNumbered(n, 65535)), FramePushResult::Queued);
    EXPECT_EQ(queue.push(frameNumbered(128, 129)), FramePushResult::Full);
    EXPECT_EQ(queue.push(frameNumbered(128, 128)), FramePushResult::Queued);
    EXPECT_EQ(queue.push(frameNumbered(129, 0)), FramePushResult::Queued) << "an empty frame costs no bytes";
    EXPECT_EQ(queue.push(frameNumbered(130, 1)), FramePushResult::Full);

    // Popping frame 0 hands back its 65535 bytes, exactly enough for another 65535-byte frame.
    // That leaves 0 again, so a 1-byte frame is Full.
    ASSERT_TRUE(queue.pop());
    EXPECT_EQ(queue.push(frameNumbered(130, 65535)), FramePushResult::Queued) << "a pop returns its bytes";
    EXPECT_EQ(queue.push(frameNumbered(131, 1)), FramePushResult::Full);
}

} // namespace velmora::test
