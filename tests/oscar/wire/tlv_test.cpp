// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/tlv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes valueOf(const Tlv& tlv) { return {tlv.value.begin(), tlv.value.end()}; }

// Three TLVs: type 1 "ab", type 5 empty, type 6 "xyz".
const Bytes kRun{0x00, 0x01, 0x00, 0x02, 'a',  'b', 0x00, 0x05, 0x00,
                 0x00, 0x00, 0x06, 0x00, 0x03, 'x', 'y',  'z'};

TEST(TlvRun, WalksInOrderAndFindsFromTheStart) {
    TlvRun run{ByteReader(kRun)};
    const auto first = run.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, 1);
    EXPECT_EQ(valueOf(*first), (Bytes{'a', 'b'}));
    ASSERT_TRUE(run.next());
    ASSERT_TRUE(run.next());
    EXPECT_FALSE(run.next());
    EXPECT_FALSE(run.malformed());

    // find ignores how far next() has walked.
    const auto cookie = run.find(6);
    ASSERT_TRUE(cookie);
    EXPECT_EQ(valueOf(*cookie), (Bytes{'x', 'y', 'z'}));
    const auto empty = run.find(5);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->value.empty());
    EXPECT_FALSE(run.find(8));
}

TEST(TlvRun, BadLengthEndsTheWalkThere) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"value runs past the end", {0x00, 0x01, 0x00, 0x01, 'a', 0x00, 0x06, 0xFF, 0xFF, 'x', 'y'}},
        {"header cut short", {0x00, 0x01, 0x00, 0x01, 'a', 0x00, 0x06, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlvRun run{ByteReader(c.bytes)};
        ASSERT_TRUE(run.next()); // the good element in front is still seen
        EXPECT_FALSE(run.next());
        EXPECT_TRUE(run.malformed());
        EXPECT_FALSE(run.next());
        EXPECT_FALSE(run.find(6));
        EXPECT_TRUE(run.find(1));
    }
}

TEST(TlvRun, ValueReaderCannotEatTheNextElement) {
    // TLV 2 declares 1 byte; a reader expecting a uint16 there must not take the 0x00 of TLV 3.
    const Bytes bytes{0x00, 0x02, 0x00, 0x01, 0x07, 0x00, 0x03, 0x00, 0x01, 0x09};
    TlvRun run{ByteReader(bytes)};
    const auto tlv = run.next();
    ASSERT_TRUE(tlv);
    auto value = tlv->reader();
    EXPECT_FALSE(value.readU16());
    const auto following = run.next();
    ASSERT_TRUE(following);
    EXPECT_EQ(following->type, 3);
    EXPECT_EQ(valueOf(*following), Bytes{0x09});
}

TEST(TlvRun, TakeByCountStopsAfterTheCountedElements) {
    Bytes bytes = kRun;
    bytes.push_back(0xEE); // the field after the run
    ByteReader reader(bytes);
    auto run = TlvRun::takeByCount(reader, 2);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->find(5));
    EXPECT_FALSE(run->find(6)); // third element lies outside the counted run
    // The reader stands on the third TLV.
    const auto third = readTlv(reader);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->type, 6);
    EXPECT_EQ(reader.readU8(), 0xEE);

    ByteReader none(bytes);
    ASSERT_TRUE(TlvRun::takeByCount(none, 0));
    EXPECT_EQ(none.remaining(), bytes.size());
}

TEST(TlvRun, TakeByCountRefusesCountsBeyondTheBytes) {
    // A count from the wire far above what is there ends after the three real elements.
    for (const std::size_t count :
         std::initializer_list<std::size_t>{4, 0xFFFF, std::numeric_limits<std::size_t>::max()}) {
        ByteReader reader(kRun);
        EXPECT_FALSE(TlvRun::takeByCount(reader, count)) << count;
        EXPECT_TRUE(reader.failed()) << count;
    }
}

TEST(TlvRun, TakeByLengthKeepsABadElementInsideItsBlock) {
    // An 8-byte block whose second element claims 0x10 bytes, then a uint16 of the next field.
    const Bytes bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x10, 0xAB, 0xCD};
    ByteReader reader(bytes);
    auto block = TlvRun::takeByLength(reader, 8);
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->next());
    EXPECT_FALSE(block->next());
    EXPECT_TRUE(block->malformed());
    EXPECT_EQ(reader.readU16(), 0xABCD);

    ByteReader tooShort(bytes);
    EXPECT_FALSE(TlvRun::takeByLength(tooShort, bytes.size() + 1));
    EXPECT_TRUE(tooShort.failed());
}

} // namespace
} // namespace velmora
