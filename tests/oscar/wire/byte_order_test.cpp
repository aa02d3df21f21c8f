// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/byte_order.h"

#include <gtest/gtest.h>

#include <array>

namespace velmora {
namespace {

// swapped16 and swapped32 return the reversed value, while swap16 and swap32 reverse their
// argument in place.
TEST(ByteOrder, SwapsReverseTheBytes) {
    EXPECT_EQ(swapped16(0x1234), 0x3412);
    EXPECT_EQ(swapped32(0x12345678U), 0x78563412U);
    std::uint16_t word = 0xA0B1;
    swap16(word);
    EXPECT_EQ(word, 0xB1A0);
    std::uint32_t dword = 0xA0B1C2D3U;
    swap32(dword);
    EXPECT_EQ(dword, 0xD3C2B1A0U);
}

// Big-endian puts the most significant byte first, so 0x10000020 becomes 10 00 00 20 on any host.
// Only the first two bytes are handed to the 16-bit calls, so bytes[2] and bytes[3] are left
// alone.
TEST(ByteOrder, ReadsAndWritesBigEndianWhateverTheHost) {
    std::array<std::uint8_t, 4> bytes{};
    writeU32Be(bytes, 0x10000020U);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x10, 0x00, 0x00, 0x20}));
    EXPECT_EQ(readU32Be(bytes), 0x10000020U);
    writeU16Be(std::span(bytes).first<2>(), 0xFF01);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(readU16Be(std::span<const std::uint8_t>(bytes).first<2>()), 0xFF01);
}

} // namespace
} // namespace velmora
