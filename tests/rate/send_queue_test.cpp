// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate_rig.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

using test::Bytes;
using test::framesWritten;
using test::markedFrame;
using test::messageFrame;
using test::sequenceOf;
using test::unstamped;

constexpr std::uint16_t kMessageClass = 3;

/// Maps 04,06 to class 3, W 8, clear 3000, alert 2500, max 6000, at `level`, unused for `idleMs`.
void announceMessageClass(RateLimiter& limiter, std::uint32_t level, std::uint32_t idleMs) {
    // idleMs fills the lastTime field, setting how long before now the class was last used.
    // Mapping 04,06 places every messageFrame in this class.
    limiter.setRateClass({kMessageClass, 8, 3000, 2500, 2000, 1000, level, 6000, idleMs, 0});
    limiter.mapSnacToClass(4, 6, kMessageClass);
}

TEST(SendQueue, BurstCarriesConsecutiveSequenceNumbersInQueueOrderAcrossTheWrap) {
    // The low 16 bits give the first sequence number 0xFFFE, so the burst takes 0xFFFE, 0xFFFF and
    // 0x0000, and the next number is 1.
    test::RateRig rig(0x0005FFFE); // first sequence number 0xFFFE
    const Bytes frames[] = {markedFrame(1), markedFrame(2), markedFrame(3)};
    for (const Bytes& f : frames)
        rig.queue.enqueuePacket(f, &rig.connection);

    rig.sender.runPass();

    ASSERT_EQ(rig.connection.writes().size(), 1u) << "one burst, one write";
    const auto sent = framesWritten(rig.connection);
    ASSERT_EQ(sent.size(), 3u);
    const std::uint16_t expected[] = {0xFFFE, 0xFFFF, 0x0000};
    for (std::size_t i = 0; i < 3; ++i) {
        // unstamped clears the sequence field, showing that the send changes nothing else in each
        // frame.
        EXPECT_EQ(unstamped(sent[i]), frames[i]);
        EXPECT_EQ(sequenceOf(sent[i]), expected[i]);
    }
    EXPECT_EQ(rig.queue.flapSequence(), 1);
    EXPECT_EQ(rig.queue.burstCount(), 3);
    EXPECT_FALSE(rig.queue.hasBurst());
}

// With six frames queued and the rig's default burst limit of 4, one pass writes four frames and
// leaves two.
TEST(SendQueue, BurstHoldsAtMostTheBurstLimit) {
    test::RateRig rig;
    for (std::uint8_t i = 0; i < 6; ++i)
        rig.queue.enqueuePacket(markedFrame(i), &rig.connection);
    rig.sender.runPass();
    EXPECT_EQ(framesWritten(rig.connection).size(), 4u); // the default burst limit
    EXPECT_EQ(rig.queue.queuedCount(), 2u);
}

// A burst stops at the first packet for another connection, so three passes send one frame each.
// The sequence numbers run on across connections in send order.
TEST(SendQueue, PacketForAnotherConnectionEndsTheBurst) {
    test::RateRig rig;
    rig.queue.enqueuePacket(markedFrame(1), &rig.connection);
    rig.queue.enqueuePacket(markedFrame(2), &rig.otherConnection);
    rig.queue.enqueuePacket(markedFrame(3), &rig.connection);

    rig.sender.runPass();
    EXPECT_EQ(framesWritten(rig.connection).size(), 1u);
    EXPECT_TRUE(rig.otherConnection.writes().empty());

    rig.sender.runPass();
    rig.sender.runPass();
    const auto first = framesWritten(rig.connection);
    const auto second = framesWritten(rig.otherConnection);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(rig.connection.writes().size(), 2u) << "the two packets for the first connection left apart";
    EXPECT_EQ(sequenceOf(second[0]), sequenceOf(first[0]) + 1);
    EXPECT_EQ(sequenceOf(first[1]), sequenceOf(first[0]) + 2);
}

// Non-members 111 and 333 are dropped and leave no sent record. 333 sat between 222 and the marked
// frame, yet the marked frame takes the very next number, so a dropped message uses none.
TEST(SendQueue, MessagesForMembersWhoLeftVanishWithoutUsingNumbers) {
    test::RateRig rig;
    rig.members.add("222");
    rig.queue.enqueueMessagePacket(messageFrame("111", 1), &rig.connection, "111", 11);
    rig.queue.enqueueMessagePacket(messageFrame("222", 2), &rig.connection, "222", 22);
    rig.queue.enqueueMessagePacket(messageFrame("333", 3), &rig.connection, "333", 33);
    rig.queue.enqueuePacket(markedFrame(4), &rig.connection);

    rig.sender.runPass();

    const auto sent = framesWritten(rig.connection);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(unstamped(sent[0]), messageFrame("222", 2));
    EXPECT_EQ(unstamped(sent[1]), markedFrame(4));
    EXPECT_EQ(sequenceOf(sent[1]), sequenceOf(sent[0]) + 1);
    EXPECT_EQ(rig.queue.queuedCount(), 0u);
    // The record maps the caller's request id to the number taken from the caller's UIN string.
    EXPECT_EQ(rig.queue.lookupSentMessage(22), 222);
    EXPECT_EQ(rig.queue.lookupSentMessage(11), 0);
    EXPECT_EQ(rig.queue.lookupSentMessage(33), 0);
}

// The member check sees the screen name in the frame, 500 for all, while the record keeps the
// caller's UIN, 501 to 531. After 31 sends, id 1 has been pushed out. Id 7 appears twice, and the
// lookup returns the older entry, 507.
TEST(SendQueue, KeepsTheLast30SentMessages) {
    test::RateRig rig;
    rig.members.add("500");
    // Request ids 1..31 to UINs 501..531 as the caller names them; 7 twice, to 507 and then 999.
    for (std::uint32_t id = 1; id <= 31; ++id) {
        const std::string uin = id == 8 ? "999" : std::to_string(500 + id);
        rig.queue.enqueueMessagePacket(messageFrame("500"), &rig.connection, uin, id == 8 ? 7 : id);
    }
    // At four frames a pass, eight passes cover 31 frames, and the loop stops once the queue is
    // empty.
    for (int pass = 0; pass < 8 && rig.queue.queuedCount() > 0; ++pass)
        rig.sender.runPass();
    ASSERT_EQ(rig.queue.queuedCount(), 0u);

    EXPECT_EQ(rig.queue.lookupSentMessage(1), 0) << "pushed out by the 31st";
    EXPECT_EQ(rig.queue.lookupSentMessage(2), 502);
    EXPECT_EQ(rig.queue.lookupSentMessage(7), 507) << "the oldest entry with the id";
    EXPECT_EQ(rig.queue.lookupSentMessage(31), 531);
    EXPECT_EQ(rig.queue.lookupSentMessage(32), 0);
}

// The number is the leading decimal digits of the caller's UIN, 0 when there are none, capped at
// the int32 maximum. Each case uses a fresh id.
TEST(SendQueue, RecipientNumberIsTheCallersLeadingDigits) {
    struct Case {
        const char* uin;
        std::int32_t number;
    };
    const Case cases[] = {
        {"123456789", 123456789},
        {"123abc", 123},
        {"abc", 0},
        {"", 0},
        {"99999999999", std::numeric_limits<std::int32_t>::max()}, // saturates instead of overflowing
    };
    test::RateRig rig;
    rig.members.add("1");
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        rig.queue.enqueueMessagePacket(messageFrame("1"), &rig.connection, c.uin, ++id);
        rig.sender.runPass();
        EXPECT_EQ(rig.queue.lookupSentMessage(id), c.number) << c.uin;
    }
}

// A header shorter than 6 bytes, a frame whose length field promises more bytes than it holds, and
// a null connection are each refused at enqueue.
TEST(SendQueue, MalformedFramesAreNotQueued) {
    test::RateRig rig;
    const Bytes whole = markedFrame(1);
    const Bytes shortHeader{0x2A, 2, 0, 0, 0};
    const Bytes cut(whole.begin(), whole.end() - 1); // header promises one byte more
    rig.queue.enqueuePacket(shortHeader, &rig.connection);
    rig.queue.enqueuePacket(cut, &rig.connection);
    rig.queue.enqueuePacket(whole, nullptr);
    EXPECT_EQ(rig.queue.queuedCount(), 0u);

    Bytes trailing = whole;
    trailing.push_back(0xEE); // beyond the header's length: not part of the frame
    rig.queue.enqueuePacket(trailing, &rig.connection);
    rig.sender.runPass();
    ASSERT_EQ(framesWritten(rig.connection).size(), 1u);
    // Bytes past the header's length are cut off, so the write is exactly the whole frame.
    EXPECT_EQ(rig.connection.written().size(), whole.size());
}

TEST(SendQueue, MessageWithoutAWholeScreenNameIsDropped) {
    test::RateRig rig;
    int checks = 0;
    rig.memberCheck = [&](std::string_view uin) {
        ++checks;
        return uin == "12"; // a screen name cut by the frame end must never be taken for a member
    };
    Bytes cut = messageFrame("123");
    cut.pop_back();
    // messageFrame("123") has payload 10 + 11 + 3 = 24. Dropping the last byte and lowering the
    // length to 23 keeps the header consistent, while the name's length byte still says 3.
    cut[5] = static_cast<std::uint8_t>(cut[5] - 1); // a consistent frame whose field runs past its end
    rig.queue.enqueueMessagePacket(cut, &rig.connection, "123", 1);
    rig.sender.runPass();
    // The check runs once, yet the frame is neither written nor kept.
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(rig.connection.writes().empty());
    EXPECT_EQ(rig.queue.queuedCount(), 0u);
}

// The four-frame burst has already left the queue, so clearQueue empties only the two frames left
// behind and the burst is still written.
TEST(SendQueue, ClearQueueLeavesTheBurstOnItsWay) {
    test::RateRig rig;
    for (std::uint8_t i = 0; i < 6; ++i)
        rig.queue.enqueuePacket(markedFrame(i), &rig.connection);
    ASSERT_TRUE(rig.queue.takeFirst());
    rig.queue.addFollowers(4);
    rig.queue.clearQueue();
    EXPECT_EQ(rig.queue.queuedCount(), 0u);
    ASSERT_TRUE(rig.queue.writeBurst());
    rig.queue.finishBurst();
    EXPECT_EQ(framesWritten(rig.connection).size(), 4u);
}

TEST(SendQueue, RefusedHeadWaitsAndIsCommittedAfterThePause) {
    test::RateRig rig;
    rig.members.add("7");
    // Level 3000 with nothing elapsed projects 2625, not above 3050 at medium, so the head stays
    // queued and nothing is written.
    announceMessageClass(rig.limiter, 3000, 0); // 2625 after a packet now: refused at medium
    rig.queue.enqueueMessagePacket(messageFrame("7"), &rig.connection, "7", 1);

    rig.sender.runPass();
    EXPECT_TRUE(rig.connection.writes().empty());
    EXPECT_EQ(rig.queue.queuedCount(), 1u);

    // One packet now projects 7/8 * 3000 + 4000/8 = 3125 from the announced level, above 3050.
    rig.clock.advance(4000); // 2625 + 500 = 3125 > 3050
    const std::uint32_t sentAt = rig.clock.tickMs();
    rig.sender.runPass();
    EXPECT_EQ(framesWritten(rig.connection).size(), 1u);
    const RateClass state = *rig.limiter.rateClassState(kMessageClass);
    // committed after the 300 ms pause, from 3000 at 4300 ms: 2625 + 537.5
    EXPECT_EQ(state.lastCommitTick, sentAt + 300);
    // The commit gives 3162.5, which truncates to 3162.
    EXPECT_EQ(state.announced.currentLevel, 3162u);
}

// Each follower is judged on the level its predecessors leave: 3550 and 3106 pass 3050, and 2717
// does not. So two of four are sent, and sentClasses lists one class for each packet sent.
TEST(SendQueue, FollowersSeeTheLevelTheirPredecessorsLeft) {
    test::RateRig rig;
    rig.members.add("7");
    announceMessageClass(rig.limiter, 4000, 400); // worked example: 3550, 3106 admitted at medium
    for (std::uint8_t i = 0; i < 4; ++i) {
        rig.queue.enqueueMessagePacket(messageFrame("7", i), &rig.connection, "7", i);
    }
    rig.sender.runPass();
    EXPECT_EQ(framesWritten(rig.connection).size(), 2u);
    EXPECT_EQ(rig.queue.sentClasses(), (std::vector<std::uint16_t>{kMessageClass, kMessageClass}));
}

// The unmapped 01,02 frame has class 0 and goes without limit. Because it leads the burst, the
// class 3 message after it commits nothing, so the level and commit tick stay as announced.
TEST(SendQueue, UnmappedPacketsGoFreelyAndALeadingOneCommitsNothing) {
    test::RateRig rig;
    rig.members.add("7");
    announceMessageClass(rig.limiter, 4000, 400);
    const RateClass before = *rig.limiter.rateClassState(kMessageClass);
    rig.queue.enqueuePacket(markedFrame(1), &rig.connection); // 01,02: unmapped, class 0
    rig.queue.enqueueMessagePacket(messageFrame("7"), &rig.connection, "7", 1);

    rig.sender.runPass();
    EXPECT_EQ(framesWritten(rig.connection).size(), 2u);
    EXPECT_EQ(rig.queue.sentClasses(), (std::vector<std::uint16_t>{0, kMessageClass}));
    const RateClass after = *rig.limiter.rateClassState(kMessageClass);
    EXPECT_EQ(after.announced.currentLevel, before.announced.currentLevel);
    EXPECT_EQ(after.lastCommitTick, before.lastCommitTick);
}

} // namespace
} // namespace velmora
