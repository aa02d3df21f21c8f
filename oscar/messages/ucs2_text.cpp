// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/ucs2_text.h"

namespace velmora {
namespace {

constexpr std::uint8_t kCyrillicBlock = 0x04;
constexpr std::uint8_t kSmallIo = 0x51;   // U+0451 "ё"
constexpr std::uint8_t kCapitalIo = 0x01; // U+0401 "Ё"
constexpr char kCp1251SmallIo = '\xB8';
constexpr char kCp1251CapitalIo = '\xA8';
// U+0410 "А" lands on 0xC0, U+044F "я" on 0xFF.
constexpr std::uint8_t kCyrillicOffset = 0xB0;

char unitToCp1251(std::uint8_t high, std::uint8_t low) {
    // Any unit outside the U+04xx block keeps only its low byte, so U+0041 gives 'A', and its high
    // byte is never looked at.
    if (high != kCyrillicBlock) return static_cast<char>(low);
    if (low == kSmallIo) return kCp1251SmallIo;
    if (low == kCapitalIo) return kCp1251CapitalIo;
    // Other letters of the block move up by 0xB0, modulo 256 through the uint8_t cast; for
    // example, U+0430 has low byte 0x30, which gives 0xE0.
    return static_cast<char>(static_cast<std::uint8_t>(low + kCyrillicOffset));
}

} // namespace

std::string ucs2ToCp1251(std::span<const std::uint8_t> units) {
    std::string out;
    out.reserve(units.size() / 2);
    // The test i + 1 < size stops before a lone last byte, and also works for an empty span, where
    // size - 1 would wrap.
    for (std::size_t i = 0; i + 1 < units.size(); i += 2)
        out.push_back(unitToCp1251(units[i], units[i + 1]));
    return out;
}

} // namespace velmora
