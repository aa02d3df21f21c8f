// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/frame_assembler.h"
#include "transport_support.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace velmora {
namespace {

using test::append;
using test::Bytes;
using test::flapBytes;

struct Golden {
    const char* name;
    ReceivedFrame frame;
};

// A SNAC 04,07 head, a server hello, a keep-alive without payload and a sign-off frame.
const Golden kGolden[] = {
    {"snac", {2, 0x1234, {0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x2A, 0x01}}},
    {"hello", {1, 0xFFFF, {0x00, 0x00, 0x00, 0x01}}},
    {"empty keep-alive", {5, 0x0007, {}}},
    {"sign-off", {4, 0x8000, {0x00, 0x09, 0x00, 0x02, 0x00, 0x01}}},
};

// Each golden frame is cut at every point from 0 to one short of its full size. The first part
// alone must give NeedMore and stay fully buffered. The rest must then yield exactly that frame
// and leave nothing behind. For example, the 4-byte hello payload makes a 10-byte frame, so splits
// 0 to 9 are tried. Split 0 appends an empty span, which checks that an empty buffer also reports
// NeedMore.
TEST(FrameAssembler, FrameSplitAtEveryBytePositionComesOutWhole) {
    for (const auto& golden : kGolden) {
        const Bytes bytes = flapBytes(golden.frame);
        for (std::size_t split = 0; split < bytes.size(); ++split) {
            SCOPED_TRACE(std::string(golden.name) + " split at " + std::to_string(split));
            FrameAssembler assembler;
            ReceivedFrame out;
            assembler.append(std::span(bytes).first(split));
            EXPECT_EQ(assembler.next(out), AssemblyStatus::NeedMore);
            EXPECT_EQ(assembler.buffered(), split) << "a part is kept, never dropped";
            assembler.append(std::span(bytes).subspan(split));
            ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame);
            EXPECT_EQ(out, golden.frame);
            // A second next() after the frame shows that the frame was consumed and is not
            // returned again.
            EXPECT_EQ(assembler.next(out), AssemblyStatus::NeedMore);
            EXPECT_EQ(assembler.buffered(), 0u);
        }
    }
}

TEST(FrameAssembler, FrameArrivingOneByteAtATimeComesOutAtItsLastByte) {
    // 65535 is the largest payload the 16-bit length field can hold, so the frame is 65541 bytes,
    // and 65540 single-byte appends must each give NeedMore.
    const ReceivedFrame largest{2, 1, Bytes(65535, 0x5A)};
    const Bytes bytes = flapBytes(largest);
    FrameAssembler assembler;
    ReceivedFrame out;
    // The bound i + 1 < size holds back the last byte, so the frame can only complete on the
    // append below.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        assembler.append(std::span(bytes).subspan(i, 1));
        ASSERT_EQ(assembler.next(out), AssemblyStatus::NeedMore) << "after byte " << i;
    }
    assembler.append(std::span(bytes).last(1));
    ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame);
    EXPECT_EQ(out, largest);
}

// The stream holds all four golden frames back to back, then 8 bytes of the snac frame. next()
// must return the four frames in stream order and then wait on those 8 bytes. Appending the snac
// frame's remaining bytes completes it.
TEST(FrameAssembler, FramesInOneReadComeOutInOrderAndAPartialTailWaits) {
    Bytes stream;
    for (const auto& golden : kGolden)
        append(stream, flapBytes(golden.frame));
    const Bytes tail = flapBytes(kGolden[0].frame);
    stream.insert(stream.end(), tail.begin(), tail.begin() + 8); // header and two payload bytes

    FrameAssembler assembler;
    assembler.append(stream);
    ReceivedFrame out;
    for (const auto& golden : kGolden) {
        ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame) << golden.name;
        EXPECT_EQ(out, golden.frame) << golden.name;
    }
    EXPECT_EQ(assembler.next(out), AssemblyStatus::NeedMore);
    // The 8 bytes are the 6-byte header plus two payload bytes, all still held.
    EXPECT_EQ(assembler.buffered(), 8u);

    assembler.append(std::span(tail).subspan(8));
    ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame);
    EXPECT_EQ(out, kGolden[0].frame);
}

// Three bytes that do not start with 0x2A sit between two good frames. next() reports BadStartByte
// without consuming them, however often it is asked. Only discard(3) removes exactly those three
// bytes, after which the keep-alive frame parses from its own start byte.
TEST(FrameAssembler, BadStartByteConsumesNothingUntilTheCallerDiscards) {
    Bytes stream = flapBytes(kGolden[1].frame);
    append(stream, {0x00, 0x2B, 0x13});
    append(stream, flapBytes(kGolden[2].frame));

    FrameAssembler assembler;
    assembler.append(stream);
    ReceivedFrame out;
    ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame) << "the frame before the fault is intact";
    EXPECT_EQ(assembler.next(out), AssemblyStatus::BadStartByte);
    EXPECT_EQ(assembler.next(out), AssemblyStatus::BadStartByte) << "asking again changes nothing";
    EXPECT_EQ(assembler.discard(3), 3u);
    ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame);
    EXPECT_EQ(out, kGolden[2].frame);
    // By this point every byte has been taken as a frame, so a request for 10240 bytes returns the
    // 0 bytes actually held.
    EXPECT_EQ(assembler.discard(10240), 0u) << "discarding stops at what is held";
}

TEST(FrameAssembler, ClearForgetsAPartialFrame) {
    const Bytes bytes = flapBytes(kGolden[0].frame);
    FrameAssembler assembler;
    // Nine bytes is the header plus three payload bytes. Without clear() they would still be
    // waiting for the rest of the snac frame.
    assembler.append(std::span(bytes).first(9));
    assembler.clear();
    EXPECT_EQ(assembler.buffered(), 0u);
    // After clear(), the sign-off frame is parsed from its own first byte rather than being read
    // as the remainder of the dropped frame.
    assembler.append(flapBytes(kGolden[3].frame));
    ReceivedFrame out;
    ASSERT_EQ(assembler.next(out), AssemblyStatus::Frame);
    EXPECT_EQ(out, kGolden[3].frame);
}

} // namespace
} // namespace velmora
