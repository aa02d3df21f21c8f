// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteReader, ReadsBigEndianFieldsInOrder) {
    const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x02, 'h', 'i'};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.readU8(), 0x01);
    EXPECT_EQ(reader.readU16(), 0x0203);
    EXPECT_EQ(reader.readU32(), 0x04050607U);
    const auto name = reader.readU8Prefixed();
    ASSERT_TRUE(name);
    EXPECT_EQ(Bytes(name->begin(), name->end()), (Bytes{'h', 'i'}));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.failed());
}

TEST(ByteReader, FailureIsStickyAndNotAtEnd) {
    const Bytes bytes{0xAA, 0xBB, 0xCC};
    ByteReader reader(bytes);
    EXPECT_FALSE(reader.readU32()); // 3 bytes cannot hold a uint32
    EXPECT_TRUE(reader.failed());
    // The 3 bytes are still there, but a parser that missed the first failure must not
    // read on as if the record were aligned.
    EXPECT_FALSE(reader.readU8());
    EXPECT_FALSE(reader.readBytes(0));
    EXPECT_FALSE(reader.sub(0));
    EXPECT_EQ(reader.remaining(), 0U);
    EXPECT_FALSE(reader.atEnd());
}

TEST(ByteReader, SubReaderIsBoundedAndLeavesParentOnTheNextField) {
    // A field declared 2 bytes long, then a uint16 belonging to the next field.
    const Bytes bytes{0x00, 0x02, 0x11, 0x22, 0x33, 0x44};
    ByteReader reader(bytes);
    const auto length = reader.readU16();
    ASSERT_TRUE(length);
    auto field = reader.sub(*length);
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->readU32()); // would reach into the next field
    EXPECT_TRUE(field->failed());
    EXPECT_FALSE(reader.failed()); // the field's failure stays in the field
    EXPECT_EQ(reader.readU16(), 0x3344);
    EXPECT_TRUE(reader.atEnd());
}

TEST(ByteReader, HugeDeclaredLengthsFailWithoutWrapping) {
    constexpr auto kHuge = std::numeric_limits<std::size_t>::max();
    const Bytes bytes{0xFF, 'a', 'b', 'c', 'd'};
    for (const std::size_t n : {kHuge, kHuge - 1, bytes.size()}) { // 4 bytes are left after the skip
        ByteReader reader(bytes);
        ASSERT_TRUE(reader.skip(1));
        EXPECT_FALSE(reader.readBytes(n)) << n;
        ByteReader forSkip(bytes);
        ASSERT_TRUE(forSkip.skip(1));
        EXPECT_FALSE(forSkip.skip(n)) << n;
        ByteReader forSub(bytes);
        ASSERT_TRUE(forSub.skip(1));
        EXPECT_FALSE(forSub.sub(n)) << n;
    }
    ByteReader prefixed(bytes); // length byte 255, 4 bytes behind it
    EXPECT_FALSE(prefixed.readU8Prefixed());
    EXPECT_TRUE(prefixed.failed());
}

TEST(ByteReader, EmptyInputIsAtEndAndReadsFail) {
    ByteReader reader;
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(reader.readBytes(0)); // nothing asked, nothing missing
    EXPECT_FALSE(reader.readU8());
    EXPECT_FALSE(reader.atEnd());
}

} // namespace
} // namespace velmora
