// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/sign_on.h"

#include "oscar/fake_packet_sink.h"
#include "oscar/messages/incoming_snac.h"
#include "oscar/packet_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace velmora {
namespace {

using test::Bytes;
using test::ByteWriter;

// Packs each family id as one 16-bit word, the layout of the server's family list.
Bytes familyList(std::initializer_list<std::uint16_t> families) {
    ByteWriter w;
    for (const std::uint16_t family : families)
        w.u16(family);
    return w.bytes;
}

// The output words come in pairs that begin with the family number, in the order the server listed
// the families. Families 1, 3, 4, 0x13 and 0x15 give 6, 4, 3, 4 and 2 pairs, family 2 gives none,
// 19 pairs in all.
TEST(FamilyVersionsTest, ClassicServerListGivesThirtyEightWords) {
    // 12 words for family 1, none for 2, 8 for 3, 6 for 4, 8 for 0x13 and 4 for 0x15.
    const auto words = familyVersionWords(familyList({0x0001, 0x0002, 0x0003, 0x0004, 0x0013, 0x0015}));
    EXPECT_EQ(words.size(), 38U);
    EXPECT_EQ(words, (std::vector<std::uint16_t>{1,  1, 1,  3, 1,  7,  1,  11, 1,  15, 1,  24, 3,
                                                 1,  3, 3,  3, 11, 3,  12, 4,  1,  4,  7,  4,  10,
                                                 19, 1, 19, 6, 19, 14, 19, 25, 21, 1,  21, 3}));
}

// Family 9 has no entry and adds nothing; 0x15 still comes before 4 because the server listed it
// first. The trailing odd byte cannot form a word, and empty data gives no words.
TEST(FamilyVersionsTest, FollowsTheServersOrderAndIgnoresAnOddByte) {
    Bytes data = familyList({0x0015, 0x0009, 0x0004});
    data.push_back(0x00);
    EXPECT_EQ(familyVersionWords(data), (std::vector<std::uint16_t>{21, 1, 21, 3, 4, 1, 4, 7, 4, 10}));
    EXPECT_TRUE(familyVersionWords({}).empty());
}

// The empty list still sends a packet of 16 bytes: a 6-byte FLAP header and a 10-byte SNAC header
// with no data. The long list sends nothing at all rather than a cut-down packet.
TEST(FamilyVersionsTest, AbsurdlyLongListIsRefusedNotCut) {
    test::FakePacketSink sink;
    PacketBuilder builder(sink, std::chrono::milliseconds(20));
    // 30000 times family 1 would need 720000 bytes: more than one packet holds.
    sendFamilyVersions(builder, nullptr, familyList({}));
    Bytes hostile;
    for (int i = 0; i < 30000; ++i)
        hostile.insert(hostile.end(), {0x00, 0x01});
    sendFamilyVersions(builder, nullptr, hostile);
    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 1U) << "only the empty list's packet";
    EXPECT_EQ(entries[0].bytes.size(), 16U);
}

// Completion sends three SNACs in order: 13,07, then 01,1E with TLV 6, then 01,02 listing eight
// families, each followed by its version and the same two fixed words.
TEST(SignOnCompletionTest, SendsActivateStatusAndClientReady) {
    test::FakePacketSink sink;
    PacketBuilder builder(sink, std::chrono::milliseconds(20));
    sendSignOnCompletion(builder, nullptr);

    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 3U);
    auto snac = [](std::uint16_t family, std::uint16_t subtype) {
        ByteWriter w;
        w.u16(family).u16(subtype).u16(0).u32(0);
        return w;
    };
    // Drops the 6-byte FLAP header so each payload starts at the SNAC header.
    const auto payload = [&](std::size_t i) {
        return Bytes(entries[i].bytes.begin() + 6, entries[i].bytes.end());
    };
    EXPECT_EQ(payload(0), snac(0x13, 0x07).u32(0).u16(0).bytes);
    EXPECT_EQ(payload(1), snac(0x01, 0x1E).tlv(0x0006, {0x10, 0x00, 0x00, 0x20}).bytes);
    ByteWriter ready = snac(0x01, 0x02);
    for (const auto& [family, version] : std::initializer_list<std::pair<std::uint16_t, std::uint16_t>>{
             {1, 3}, {2, 1}, {3, 1}, {0x15, 1}, {4, 1}, {6, 1}, {9, 1}, {0x0A, 3}}) {
        ready.u16(family).u16(version).u16(0x0110).u16(0x028A);
    }
    EXPECT_EQ(payload(2), ready.bytes);
}

} // namespace
} // namespace velmora
