// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/rate_info.h"

#include "oscar/messages/incoming_snac.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Bytes;
using test::ByteWriter;

// Appends one class record of 35 bytes: a 16-bit id, eight 32-bit fields and a final byte.
// expectedRecord must list the same values in the same order, so a change to one needs the same
// change to the other.
ByteWriter& record(ByteWriter& w, std::uint16_t classId) {
    // id, window, clear, alert, limit, disconnect, current, max, last time, state
    return w.u16(classId).u32(20).u32(5100).u32(5000).u32(4000).u32(3000).u32(5900).u32(6000).u32(77).u8(1);
}

// The parsed form of record(w, classId), field for field; the tests compare whole structs against
// it.
RateClassRecord expectedRecord(std::uint16_t classId) {
    return {classId, 20, 5100, 5000, 4000, 3000, 5900, 6000, 77, 1};
}

// The data is a 16-bit class count, that many records, then groups. Each group is a class id, a
// pair count and that many family/subtype pairs. The parser flattens every pair into its own entry
// tagged with the group's class id.
TEST(RateInfoTest, ReadsClassesThenGroupsToTheEnd) {
    ByteWriter w;
    w.u16(2);
    record(w, 1);
    record(w, 3);
    // The group block carries no count of its own, so parsing runs until the bytes end; the two
    // groups here give three pairs.
    w.u16(1).u16(2).u16(0x0001).u16(0x0002).u16(0x0013).u16(0x0008); // class 1: 01,02 and 13,08
    w.u16(3).u16(1).u16(0x0004).u16(0x0006);                         // class 3: 04,06
    const RateInfo info = parseRateInfo(ByteReader(w.bytes));

    EXPECT_FALSE(info.truncated);
    EXPECT_TRUE(info.class3Announced);
    EXPECT_EQ(info.classes, (std::vector<RateClassRecord>{expectedRecord(1), expectedRecord(3)}));
    EXPECT_EQ(info.pairs,
              (std::vector<RateGroupPair>{{1, 0x0001, 0x0002}, {1, 0x0013, 0x0008}, {3, 0x0004, 0x0006}}));
}

// Four records whose ids skip 3 and no group block; class3Announced depends only on whether a
// record with id 3 was read.
TEST(RateInfoTest, NotesAMissingClassThree) {
    ByteWriter w;
    w.u16(4);
    for (const std::uint16_t id : {1, 2, 4, 5})
        record(w, id);
    const RateInfo info = parseRateInfo(ByteReader(w.bytes));
    EXPECT_EQ(info.classes.size(), 4U);
    EXPECT_FALSE(info.class3Announced);
}

// A count of 0xFFFF with one full record behind it keeps that record and marks the result
// truncated. The trailing two bytes start a second record rather than a group, so no pairs come
// out.
TEST(RateInfoTest, CountsBeyondTheDataKeepWhatIsThere) {
    ByteWriter classes;
    classes.u16(0xFFFF);
    record(classes, 3);
    classes.u16(1); // half a second record
    const RateInfo fewer = parseRateInfo(ByteReader(classes.bytes));
    EXPECT_TRUE(fewer.truncated);
    EXPECT_EQ(fewer.classes, std::vector<RateClassRecord>{expectedRecord(3)});
    EXPECT_TRUE(fewer.pairs.empty());

    ByteWriter pairs;
    pairs.u16(1);
    record(pairs, 1);
    // Group for class 1 claims 0xFFFF pairs but holds one pair and a lone subtype word; the
    // complete pair is kept.
    pairs.u16(1).u16(0xFFFF).u16(0x0004).u16(0x0006).u16(0x0004); // one pair and a half
    const RateInfo fewerPairs = parseRateInfo(ByteReader(pairs.bytes));
    EXPECT_TRUE(fewerPairs.truncated);
    EXPECT_EQ(fewerPairs.pairs, (std::vector<RateGroupPair>{{1, 0x0004, 0x0006}}));

    // One byte cannot hold the 16-bit class count.
    EXPECT_TRUE(parseRateInfo(ByteReader(Bytes{0x00})).truncated);
}

// Codes 2 and 4 have the record right after the code; code 8 has ten bytes to skip first.
TEST(RateChangeTest, RecordFollowsTheCodeOrTenBytesLaterForCodeEight) {
    for (const std::uint16_t code : {2, 4}) {
        ByteWriter w;
        w.u16(code);
        record(w, 3);
        const auto change = parseRateChange(ByteReader(w.bytes));
        ASSERT_TRUE(change) << code;
        EXPECT_EQ(change->code, code);
        EXPECT_EQ(change->record, expectedRecord(3));
    }
    ByteWriter prefixed;
    // Filling the skipped bytes with 0xEE makes any misread show up as a wrong id or field.
    prefixed.u16(8).raw(Bytes(10, 0xEE)); // the rest of the flags block and the code it hid
    record(prefixed, 3);
    const auto change = parseRateChange(ByteReader(prefixed.bytes));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->code, 8);
    EXPECT_EQ(change->record, expectedRecord(3));
}

// Code 3 gives nothing even with a full record. So do a record cut after its first field, a code 8
// prefix one byte short of ten, and empty data.
TEST(RateChangeTest, OtherCodesAndShortRecordsChangeNothing) {
    ByteWriter limited;
    limited.u16(3);
    record(limited, 3);
    EXPECT_FALSE(parseRateChange(ByteReader(limited.bytes)));

    ByteWriter shortRecord;
    shortRecord.u16(2).u16(3).u32(20);
    EXPECT_FALSE(parseRateChange(ByteReader(shortRecord.bytes)));

    ByteWriter shortPrefix;
    shortPrefix.u16(8).raw(Bytes(9, 0));
    EXPECT_FALSE(parseRateChange(ByteReader(shortPrefix.bytes)));
    EXPECT_FALSE(parseRateChange(ByteReader(Bytes{})));
}

} // namespace
} // namespace velmora
