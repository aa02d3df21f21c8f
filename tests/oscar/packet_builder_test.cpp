// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/packet_builder.h"

#include "oscar/fake_packet_sink.h"
#include "oscar/wire/snac_ids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Long enough never to time out on a busy machine when the lock is free, short enough that
// tests of a held lock finish at once.
constexpr auto kShortWait = 20ms;

// A stand-in address: the builder only passes the connection through to the queue.
Connection* const kConnection = reinterpret_cast<Connection*>(0x1000);

class PacketBuilderTest : public ::testing::Test {
  protected:
    /// Whether packetLock is free now, and was released exactly once: a second begin must
    /// wait in vain while the first packet is open.
    void expectLockFreeAndSingle() {
        auto first = m_builder.beginPacket(FlapChannel::SnacData);
        EXPECT_TRUE(first.isOpen()) << "packetLock left held";
        EXPECT_FALSE(m_builder.beginPacket(FlapChannel::SnacData).isOpen()) << "packetLock released twice";
    }

    test::FakePacketSink m_sink;
    PacketBuilder m_builder{m_sink, kShortWait};
};

TEST_F(PacketBuilderTest, EmptySnacPacketIsSixteenBytes) {
    auto packet = m_builder.beginPacket(FlapChannel::SnacData);
    ASSERT_TRUE(packet);
    packet.putSnacHeader(kSnac_01_06_RateInfoRequest, 0);
    EXPECT_TRUE(packet.sendPacket(kConnection));

    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    // Start byte, channel 2, sequence 0, length 10; family 1, subtype 6, flags 0, request id 0.
    EXPECT_EQ(entries[0].bytes, (Bytes{0x2A, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(entries[0].connection, kConnection);
    EXPECT_FALSE(entries[0].recipientUin);
}

TEST_F(PacketBuilderTest, AppendsAreBigEndianBehindEachOther) {
    auto packet = m_builder.beginPacket(FlapChannel::SignOn);
    ASSERT_TRUE(packet);
    packet.putU32(1);
    packet.putTlvBytes(0x0001, "42");
    packet.putTlvU16(0x0016, 0x010A);
    packet.putTlvU32(0x0006, 0x10000020);
    packet.putU8(0xFE);
    packet.putBytes(Bytes{0x01, 0x02});
    EXPECT_TRUE(packet.sendPacket(kConnection));

    const Bytes expected{
        0x2A, 0x01, 0x00, 0x00, 0x00, 0x1B,             // channel 1, payload 27 bytes
        0x00, 0x00, 0x00, 0x01,                         // uint32 1
        0x00, 0x01, 0x00, 0x02, '4',  '2',              // TLV 1 "42"
        0x00, 0x16, 0x00, 0x02, 0x01, 0x0A,             // TLV 0x16 uint16 0x010A
        0x00, 0x06, 0x00, 0x04, 0x10, 0x00, 0x00, 0x20, // TLV 6 uint32 0x10000020
        0xFE, 0x01, 0x02,
    };
    ASSERT_EQ(m_sink.entries().size(), 1U);
    EXPECT_EQ(m_sink.entries()[0].bytes, expected);
}

TEST_F(PacketBuilderTest, MessagePacketCarriesRecipientAndRequestId) {
    auto packet = m_builder.beginPacket(FlapChannel::SnacData);
    ASSERT_TRUE(packet);
    packet.putSnacHeader(kSnac_04_06_SendMessage, 7);
    EXPECT_TRUE(packet.sendMessagePacket(kConnection, "123456", 7));

    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].recipientUin, "123456");
    EXPECT_EQ(entries[0].requestId, 7U);
    EXPECT_EQ(entries[0].bytes.size(), 16U);
    expectLockFreeAndSingle();
}

TEST_F(PacketBuilderTest, TimedOutBeginSendsNothing) {
    auto holder = m_builder.beginPacket(FlapChannel::SnacData);
    ASSERT_TRUE(holder);
    holder.putSnacHeader(kSnac_02_02_KeepAliveProbe, 0);

    std::jthread other([&] {
        auto skipped = m_builder.beginPacket(FlapChannel::SnacData);
        EXPECT_FALSE(skipped);
        skipped.putSnacHeader(kSnac_13_04_RequestList, 0);
        EXPECT_FALSE(skipped.sendPacket(kConnection));
    });
    other.join();
    EXPECT_TRUE(m_sink.entries().empty());

    // The holder's packet was not disturbed by the one that gave up.
    EXPECT_TRUE(holder.sendPacket(kConnection));
    ASSERT_EQ(m_sink.entries().size(), 1U);
    EXPECT_EQ(m_sink.entries()[0].bytes[9], 0x02); // subtype 02,02
    expectLockFreeAndSingle();
}

TEST_F(PacketBuilderTest, FillsExactlyToCapacity) {
    auto packet = m_builder.beginPacket(FlapChannel::SnacData);
    ASSERT_TRUE(packet);
    packet.putBytes(Bytes(kPacketCapacity - kFlapHeaderSize, 0x55));
    EXPECT_TRUE(packet.sendPacket(kConnection));
    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    const auto& bytes = entries[0].bytes;
    ASSERT_EQ(bytes.size(), kPacketCapacity);
    EXPECT_EQ(bytes[4], 0x27); // payload length 10234 = 0x27FA
    EXPECT_EQ(bytes[5], 0xFA);
}

TEST_F(PacketBuilderTest, OverflowRefusesThePacketAndReleasesTheLock) {
    struct Case {
        const char* name;
        void (*fill)(OutgoingPacket&);
    };
    const Case cases[] = {
        {"one byte past the capacity",
         [](OutgoingPacket& p) {
             p.putBytes(Bytes(kPacketCapacity - kFlapHeaderSize, 0x55));
             p.putU8(1);
         }},
        {"uint32 straddling the end",
         [](OutgoingPacket& p) {
             p.putBytes(Bytes(kPacketCapacity - kFlapHeaderSize - 3, 0x55));
             p.putU32(1);
         }},
        {"TLV value longer than a uint16 length",
         [](OutgoingPacket& p) { p.putTlvBytes(2, Bytes(70000, 'x')); }},
        {"later appends that would fit",
         [](OutgoingPacket& p) {
             p.putBytes(Bytes(kPacketCapacity, 0x55));
             p.putU8(1);
             p.putSnacHeader(kSnac_04_06_SendMessage, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto packet = m_builder.beginPacket(FlapChannel::SnacData);
        ASSERT_TRUE(packet);
        c.fill(packet);
        EXPECT_FALSE(packet.sendMessagePacket(kConnection, "123", 1));
        EXPECT_TRUE(m_sink.entries().empty());
        expectLockFreeAndSingle();
    }
}

TEST_F(PacketBuilderTest, SendWithoutOpenPacketDoesNothing) {
    OutgoingPacket never;
    never.putU16(1);
    EXPECT_FALSE(never.sendPacket(kConnection));
    EXPECT_FALSE(never.sendMessagePacket(kConnection, "1", 0));

    // A second send of the same packet must neither enqueue again nor release the lock again.
    auto packet = m_builder.beginPacket(FlapChannel::SnacData);
    packet.putSnacHeader(kSnac_01_06_RateInfoRequest, 0);
    EXPECT_TRUE(packet.sendPacket(kConnection));
    EXPECT_FALSE(packet.sendPacket(kConnection));
    EXPECT_FALSE(packet.isOpen());
    EXPECT_EQ(m_sink.entries().size(), 1U);
    expectLockFreeAndSingle();
}

TEST_F(PacketBuilderTest, UnsentPacketReleasesTheLockWhenItGoes) {
    {
        auto abandoned = m_builder.beginPacket(FlapChannel::SnacData);
        ASSERT_TRUE(abandoned);
        abandoned.putSnacHeader(kSnac_13_11_BeginEdit, 11);
    }
    expectLockFreeAndSingle();

    // Moving hands the lock on: only the destination may send, and the lock is released once.
    auto source = m_builder.beginPacket(FlapChannel::SnacData);
    OutgoingPacket moved = std::move(source);
    EXPECT_FALSE(source.sendPacket(kConnection)); // NOLINT(bugprone-use-after-move): moved-from is closed
    moved.putSnacHeader(kSnac_13_12_EndEdit, 12);
    EXPECT_TRUE(moved.sendPacket(kConnection));
    EXPECT_EQ(m_sink.entries().size(), 1U);
    expectLockFreeAndSingle();
}

TEST(PacketBuilderThreads, ConcurrentBuildsNeverInterleave) {
    // Each thread writes packets of many single-byte appends, all carrying its own marker and
    // a length of its own, and yields between appends to invite interleaving.
    constexpr int kPacketsPerThread = 200;
    constexpr std::size_t kAppends = 40;
    test::FakePacketSink sink;
    PacketBuilder builder(sink); // default 5000 ms wait: a busy machine must not drop packets
    auto build = [&](std::uint8_t marker, std::size_t extra) {
        for (int i = 0; i < kPacketsPerThread; ++i) {
            auto packet = builder.beginPacket(FlapChannel::SnacData);
            ASSERT_TRUE(packet);
            for (std::size_t n = 0; n < kAppends + extra; ++n) {
                packet.putU8(marker);
                std::this_thread::yield();
            }
            ASSERT_TRUE(packet.sendPacket(kConnection));
        }
    };
    {
        std::jthread a(build, std::uint8_t{0xA1}, std::size_t{0});
        std::jthread b(build, std::uint8_t{0xB2}, std::size_t{3});
    }

    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 2U * kPacketsPerThread);
    int fromA = 0;
    for (const auto& entry : entries) {
        const auto& bytes = entry.bytes;
        ASSERT_GT(bytes.size(), kFlapHeaderSize);
        const std::uint8_t marker = bytes[kFlapHeaderSize];
        const std::size_t payload = marker == 0xA1 ? kAppends : kAppends + 3;
        ASSERT_EQ(bytes.size(), kFlapHeaderSize + payload);
        EXPECT_EQ(bytes[5], payload); // header length agrees with the bytes
        for (std::size_t i = kFlapHeaderSize; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], marker);
        fromA += marker == 0xA1 ? 1 : 0;
    }
    EXPECT_EQ(fromA, kPacketsPerThread);
}

} // namespace
} // namespace velmora
