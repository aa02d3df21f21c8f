// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/snac_ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A FLAP header is six bytes. Fewer than six behind a 0x2A start give NeedMore, but any first byte
// other than 0x2A gives BadStartByte at once, even when it is the only byte.
TEST(FlapHeader, TellsNeedMoreFromBadStartByte) {
    struct Case {
        const char* name;
        Bytes bytes;
        FlapHeaderStatus expected;
    };
    const Case cases[] = {
        {"nothing yet", {}, FlapHeaderStatus::NeedMore},
        {"five bytes", {0x2A, 0x02, 0x00, 0x01, 0x00}, FlapHeaderStatus::NeedMore},
        {"bad start, one byte", {0x2B}, FlapHeaderStatus::BadStartByte},
        {"bad start, whole header", {0x00, 0x02, 0x00, 0x01, 0x00, 0x00}, FlapHeaderStatus::BadStartByte},
    };
    for (const auto& c : cases) {
        FlapHeader header;
        EXPECT_EQ(parseFlapHeader(c.bytes, header), c.expected) << c.name;
    }
}

TEST(FlapHeader, ReadsFieldsAndKeepsUnknownChannels) {
    // The seventh byte is ignored. Only the header is parsed, and payloadLength 0x0102 is not
    // checked against the bytes that follow.
    const Bytes keepAlive{0x2A, 0x05, 0xFF, 0xFE, 0x01, 0x02, 0x99};
    FlapHeader header;
    ASSERT_EQ(parseFlapHeader(keepAlive, header), FlapHeaderStatus::Ok);
    EXPECT_EQ(header.channel, FlapChannel::KeepAlive);
    EXPECT_EQ(header.sequence, 0xFFFE);
    EXPECT_EQ(header.payloadLength, 0x0102);

    const Bytes channel3{0x2A, 0x03, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(parseFlapHeader(channel3, header), FlapHeaderStatus::Ok);
    // A channel value with no case in these tests is kept as its number, 3, rather than being
    // rejected.
    EXPECT_EQ(static_cast<int>(header.channel), 3);
}

// A SNAC header is family (2), subtype (2), flags (2) and request id (4), for 10 bytes. The reader
// is left at offset 10 even with flag 0x8000 set.
TEST(SnacHeader, DataStartsAtOffsetTenWhateverTheFlags) {
    // 04,07 with flags 0x8000 (a length-prefixed block would follow) and request id 42.
    const Bytes payload{0x00, 0x04, 0x00, 0x07, 0x80, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x08};
    ByteReader reader(payload);
    const auto header = parseSnacHeader(reader);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->id, kSnac_04_07_IncomingMessage);
    EXPECT_EQ(header->flags, 0x8000);
    EXPECT_EQ(header->requestId, 42U);
    EXPECT_EQ(reader.readU16(), 0x0008); // the first data word, not the flags' block
    EXPECT_TRUE(reader.atEnd());
}

// Nine bytes are one short of the ten-byte header, so parsing fails and the failure stays on the
// reader.
TEST(SnacHeader, NineBytesAreNoSnac) {
    const Bytes payload{0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
    ByteReader reader(payload);
    EXPECT_FALSE(parseSnacHeader(reader));
    EXPECT_TRUE(reader.failed());
}

TEST(SnacId, KeyJoinsFamilyAndSubtypeForSwitches) {
    // key() places the family in the high 16 bits and the subtype in the low 16, so 0x13 and 0x1A
    // give 0x0013001A. The static_assert requires key() to be constexpr.
    static_assert(kSnac_13_1A_AuthorizationReply.key() == 0x0013001AU);
    // Subtype alone must not collide across families.
    EXPECT_NE(kSnac_01_07_RateInfo.key(), kSnac_04_07_IncomingMessage.key());
}

} // namespace
} // namespace velmora
