// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate_rig.h"
#include "support/thread_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::framesWritten;
using test::markedFrame;
using test::messageFrame;
using test::sequenceOf;
using test::unstamped;

using test::Gate;
using test::kDeadline;

/// Waits for the worker's pass to end, polling within the deadline.
[[nodiscard]] bool passEnds(const Sender& sender) {
    // Polls isPassRunning every millisecond until it turns false, and returns false once kDeadline
    // has passed, so a pass that never ends fails the assertion instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (sender.isPassRunning()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Writes only after the test lets it, to hold a pass inside its socket write.
class HeldConnection : public test::FakeConnection {
  public:
    // Opens entered before blocking, so the test knows the pass has reached its socket write. If
    // release times out, the bytes are dropped and nothing is recorded.
    void write(std::span<const std::uint8_t> bytes) override {
        entered.open();
        if (release.wait()) test::FakeConnection::write(bytes);
    }
    Gate entered;
    Gate release;
};

// Queues two packets on two different connections. One tick writes only the first. Because
// ManualClock::sleepMs advances the tick count instead of waiting, the pass's 300 ms pause shows
// up as a jump in tickMs.
TEST(Sender, TickRunsOnePassOnTheWorker) {
    test::RateRig rig(0x10000, {}, 5s);
    rig.queue.enqueuePacket(markedFrame(1), &rig.connection);
    rig.queue.enqueuePacket(markedFrame(2), &rig.otherConnection);
    const std::uint32_t before = rig.clock.tickMs();
    ASSERT_TRUE(rig.timer.fire());
    ASSERT_TRUE(passEnds(rig.sender));
    EXPECT_EQ(framesWritten(rig.connection).size(), 1u);
    EXPECT_TRUE(rig.otherConnection.writes().empty()) << "one burst per tick";
    EXPECT_EQ(rig.queue.queuedCount(), 1u);
    EXPECT_EQ(rig.clock.tickMs(), before + 300) << "the pass pauses 300 ms after its burst";
    EXPECT_EQ(rig.sender.stuckTicks(), 0u);
}

// The member check for "2" blocks on release, which parks the pass after it took its burst but
// before any write. Ticks that fire while the pass still runs are counted in stuckTicks.
TEST(Sender, StuckPassBeforeItsWriteLosesItsBurstAndItsNumbersAreReused) {
    test::RateRig rig;
    Gate checking;
    Gate release;
    rig.memberCheck = [&](std::string_view uin) {
        if (uin == "2") {
            checking.open();
            return release.wait();
        }
        return true;
    };
    rig.queue.enqueueMessagePacket(messageFrame("1", 1), &rig.connection, "1", 1);
    rig.queue.enqueueMessagePacket(messageFrame("2", 2), &rig.connection, "2", 2);
    const std::uint16_t first = rig.queue.flapSequence();

    ASSERT_TRUE(rig.timer.fire());
    // Waiting here guarantees the pass is parked inside the check before the extra ticks are
    // counted, so the counts below are exact.
    ASSERT_TRUE(checking.wait()) << "the pass reached the second packet's member check";
    for (int tick = 1; tick <= 6; ++tick)
        rig.timer.fire();
    EXPECT_EQ(rig.sender.stuckTicks(), 6u);
    // While the burst is kept, the one sequence number it took stays handed out, so the counter
    // reads first + 1.
    EXPECT_EQ(rig.queue.flapSequence(), first + 1) << "six misses do not abandon yet";
    EXPECT_TRUE(rig.queue.hasBurst());

    rig.timer.fire(); // more than five misses: the burst is abandoned
    EXPECT_EQ(rig.sender.stuckTicks(), 7u);
    EXPECT_FALSE(rig.queue.hasBurst());
    // Abandoning the burst returns its number, so the counter rewinds to first.
    EXPECT_EQ(rig.queue.flapSequence(), first);

    release.open();
    ASSERT_TRUE(passEnds(rig.sender));
    EXPECT_TRUE(rig.connection.writes().empty()) << "an abandoned burst is never written";

    // The next pass after release sends only packet "2". It is stamped with first, the number the
    // abandoned burst gave back, and stuckTicks drops back to 0.
    rig.timer.fire();
    ASSERT_TRUE(passEnds(rig.sender));
    const auto sent = framesWritten(rig.connection);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(unstamped(sent[0]), messageFrame("2", 2));
    EXPECT_EQ(sequenceOf(sent[0]), first);
    EXPECT_EQ(rig.sender.stuckTicks(), 0u);
}

// The plain packet sent first leaves a last burst count of 1. The message's member check then
// blocks before the pass has formed any burst.
TEST(Sender, PassGivenUpBeforeItHadABurstStillSendsWhatItTakesAfterwards) {
    test::RateRig rig;
    Gate checking;
    Gate release;
    rig.memberCheck = [&](std::string_view) {
        checking.open();
        return release.wait();
    };
    rig.queue.enqueuePacket(markedFrame(1), &rig.connection); // leaves a last burst count of 1
    ASSERT_TRUE(rig.timer.fire());
    ASSERT_TRUE(passEnds(rig.sender));
    rig.queue.enqueueMessagePacket(messageFrame("1", 1), &rig.connection, "1", 1);
    const std::uint16_t first = rig.queue.flapSequence();

    ASSERT_TRUE(rig.timer.fire());
    ASSERT_TRUE(checking.wait()) << "the pass waits on the head's member check, no burst yet";
    for (int tick = 1; tick <= 7; ++tick)
        rig.timer.fire();
    EXPECT_EQ(rig.sender.stuckTicks(), 7u);
    // Nothing was taken, so seven missed ticks leave the sequence counter where it was.
    EXPECT_EQ(rig.queue.flapSequence(), first) << "giving up a pass without a burst rewinds nothing";

    release.open();
    ASSERT_TRUE(passEnds(rig.sender));
    const auto sent = framesWritten(rig.connection);
    // The two frames are the plain packet from the first pass and the message. Once released, the
    // message is stamped first and the counter moves to first + 1.
    ASSERT_EQ(sent.size(), 2u) << "the only burst in flight goes out";
    EXPECT_EQ(unstamped(sent[1]), messageFrame("1", 1));
    EXPECT_EQ(sequenceOf(sent[1]), first);
    EXPECT_EQ(rig.queue.flapSequence(), first + 1);
}

// Both packets have been stamped and handed to the write when HeldConnection blocks. Even after
// more than five missed ticks, the counter stays at first + 2 and nothing is rewound.
TEST(Sender, StuckPassInsideItsWriteKeepsItsNumbers) {
    test::RateRig rig;
    HeldConnection held;
    rig.queue.enqueuePacket(markedFrame(1), &held);
    rig.queue.enqueuePacket(markedFrame(2), &held);
    const std::uint16_t first = rig.queue.flapSequence();

    ASSERT_TRUE(rig.timer.fire());
    ASSERT_TRUE(held.entered.wait());
    for (int tick = 1; tick <= 8; ++tick)
        rig.timer.fire();
    EXPECT_GT(rig.sender.stuckTicks(), 5u);
    EXPECT_EQ(rig.queue.flapSequence(), first + 2) << "numbers on the wire are not handed out again";

    held.release.open();
    ASSERT_TRUE(passEnds(rig.sender));
    rig.queue.enqueuePacket(markedFrame(3), &held);
    rig.timer.fire();
    ASSERT_TRUE(passEnds(rig.sender));
    const auto sent = framesWritten(held);
    ASSERT_EQ(sent.size(), 3u);
    // A packet queued after release takes first + 2, which confirms that no number already on the
    // wire was issued again.
    EXPECT_EQ(sequenceOf(sent[2]), first + 2);
}

/// A 04,06 message to member "1" whose cookie names its producer and its index.
Bytes taggedMessage(std::uint8_t producer, std::uint8_t index) {
    // The producer and index are the first two cookie bytes. The test reads them back at bytes 16
    // and 17 of each written frame.
    return test::snacFrame(4, 6, {producer, index, 0, 0, 0, 0, 0, 0, 0, 1, 1, '1'});
}

// Three producers each queue 100 frames, alternating message packets (even i) and plain packets
// (odd i). Meanwhile another thread keeps re-announcing the rate class and looking up sent
// messages, while the test thread drives the worker with ticks.
TEST(Sender, ConcurrentProducersAndTheWorkerLoseNothingAndKeepOrder) {
    constexpr int kProducers = 3;
    constexpr int kPerProducer = 100;
    test::RateRig rig(0x10000, {}, 5s);
    rig.members.add("1");
    // An always-admitting class keeps the class lock in play: threshold = clear level 0.
    const RateClassRecord open{3, 2, 0, 0, 0, 0, 6000, 6000, 0, 0};
    rig.limiter.setRateClass(open);
    rig.limiter.mapSnacToClass(4, 6, 3);
    rig.limiter.setSpeedMode(static_cast<SpeedMode>(1));
    const std::uint16_t first = rig.queue.flapSequence();

    std::atomic<int> producersDone{0};
    std::vector<std::jthread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                const Bytes frame = taggedMessage(static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(i));
                if (i % 2 == 0) {
                    rig.queue.enqueueMessagePacket(frame, &rig.connection, "1",
                                                   static_cast<std::uint32_t>(i));
                } else {
                    rig.queue.enqueuePacket(frame, &rig.connection);
                }
            }
            producersDone.fetch_add(1);
        });
    }
    threads.emplace_back([&] { // the dispatcher re-announcing classes and asking about refusals
        for (int i = 0; i < 200; ++i) {
            rig.limiter.setRateClass(open);
            rig.limiter.mapSnacToClass(4, 6, 3);
            (void)rig.queue.lookupSentMessage(static_cast<std::uint32_t>(i));
        }
    });

    // The loop stops as soon as every producer has finished and the queue is empty. The bound of
    // 5000 ticks keeps a stalled worker from looping forever.
    for (int tick = 0; tick < 5000; ++tick) {
        rig.timer.fire();
        if (producersDone.load() == kProducers && rig.queue.queuedCount() == 0) break;
    }
    // Clearing the vector joins each jthread, so all producers and the dispatcher have finished
    // before the final tick and checks.
    threads.clear();
    rig.timer.fire(); // waits for the last pass
    ASSERT_TRUE(passEnds(rig.sender));

    const auto sent = framesWritten(rig.connection);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kProducers * kPerProducer));
    std::map<int, int> nextIndex;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Sequence numbers must run unbroken from first. The uint16 cast lets the expected value
        // wrap the same way the counter does.
        EXPECT_EQ(sequenceOf(sent[i]), static_cast<std::uint16_t>(first + i));
        const int producer = sent[i][16];
        // nextIndex starts each producer at 0, so its frames must appear as 0, 1, 2 and so on,
        // across both enqueue kinds.
        EXPECT_EQ(sent[i][17], nextIndex[producer]++) << "producer " << producer;
    }
}

} // namespace
} // namespace velmora
