// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/unicode_text.h"

#include <cstdint>

namespace velmora {
namespace {

constexpr std::uint8_t kUcs2Lead = 0x00;
constexpr std::uint8_t kUtf8LeadLow = 0xD0;  // U+0400..U+043F
constexpr std::uint8_t kUtf8LeadHigh = 0xD1; // U+0440..U+047F
// "Ё" and "ё" sit outside the contiguous block А..я in Windows-1251.
constexpr std::uint16_t kUtf8CapitalIo = 0xD081;
constexpr char kCp1251CapitalIo = '\xA8';

bool isUtf8Lead(std::uint8_t byte) { return byte == kUtf8LeadLow || byte == kUtf8LeadHigh; }

bool isUtf8Continuation(std::uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// A two-byte unit read as a big-endian value. Adding 0x3030 moves UTF-8 D0 90..D0 BF onto
// C0..EF, and D1 80..D1 8F onto 01B0..01BF, whose low byte plus 0x40 is F0..FF; D1 91 ("ё")
// lands on 01C1. A UCS-2 unit 00 xx stays below 256 and becomes xx.
char decodeUnit(std::uint16_t unit) {
    if (unit == kUtf8CapitalIo) return kCp1251CapitalIo;
    std::uint16_t v = unit;
    if (v >= 256) v = static_cast<std::uint16_t>(v + 0x3030);
    if (v <= 254) return static_cast<char>(v);
    if (v == 0x01C1) return '\xB8';
    return static_cast<char>(static_cast<std::uint8_t>(v + 0x40));
}

} // namespace

std::string decodeUnicodeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const bool hasNext = i + 1 < text.size();
        const auto next = hasNext ? static_cast<std::uint8_t>(text[i + 1]) : std::uint8_t{0};
        const bool twoByteUnit =
            hasNext && (byte == kUcs2Lead || (isUtf8Lead(byte) && isUtf8Continuation(next)));
        if (!twoByteUnit) {
            // One-byte units are Windows-1251 already; "я" (0xFF) must not go through the
            // two-byte mapping, which would make it "?".
            out.push_back(text[i]);
            continue;
        }
        out.push_back(decodeUnit(static_cast<std::uint16_t>((byte << 8) | next)));
        ++i;
    }
    return out;
}

} // namespace velmora
