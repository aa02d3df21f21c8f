// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cp1251.h"

#include <array>
#include <cstdint>
#include <utility>

namespace velmora::cp1251 {
namespace {

// Upper/lower pairs of the Windows-1251 upper half outside the 0xC0..0xFF alphabet.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 15> kExtraCasePairs{{
    {0x80, 0x90},
    {0x81, 0x83},
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8D, 0x9D},
    {0x8E, 0x9E},
    {0x8F, 0x9F},
    {0xA1, 0xA2},
    {0xA3, 0xBC},
    {0xA5, 0xB4},
    {0xA8, 0xB8},
    {0xAA, 0xBA},
    {0xAF, 0xBF},
    {0xB2, 0xB3},
    {0xBD, 0xBE},
}};

// Lowers ASCII A to Z and the upper half 0xC0..0xDF by adding 0x20; for example, 0xC4 becomes
// 0xE4. Other cased letters come from the pair table, and every other byte is returned unchanged.
std::uint8_t lowerByte(std::uint8_t b) {
    if (b >= 'A' && b <= 'Z') return static_cast<std::uint8_t>(b + 0x20);
    if (b >= 0xC0 && b <= 0xDF) return static_cast<std::uint8_t>(b + 0x20);
    for (const auto& [upper, lower] : kExtraCasePairs)
        if (b == upper) return lower;
    return b;
}

// The reverse of lowerByte: ASCII a to z and every byte from 0xE0 up lose 0x20, so 0xFF becomes
// 0xDF. A byte found as the lower half of a pair gets its upper half.
std::uint8_t upperByte(std::uint8_t b) {
    if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 0x20);
    if (b >= 0xE0) return static_cast<std::uint8_t>(b - 0x20);
    for (const auto& [upper, lower] : kExtraCasePairs)
        if (b == lower) return upper;
    return b;
}

// Maps one code point to one Windows-1251 byte. ASCII stays as it is, and the 64 code points
// 0x0410..0x044F map in order onto 0xC0..0xFF, so 0x0414 gives 0xC4. Three more code points are
// listed, and anything else becomes '?'.
char codeOf(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
    switch (cp) {
    case 0x0401:
        return static_cast<char>(0xA8); // Ё
    case 0x0451:
        return static_cast<char>(0xB8); // ё
    case 0x2116:
        return static_cast<char>(0xB9); // №
    default:
        return '?';
    }
}

} // namespace

// Decodes UTF-8 one sequence at a time and writes one byte per character. The lead byte sets the
// count of continuation bytes and gives the first payload bits. For example, D0 94 gives 0x10,
// then (0x10 << 6) | 0x14 = 0x414, which codeOf turns into 0xC4.
std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t extra = 0;
        char32_t cp = lead;
        if (lead >= 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0x80) {
            // A byte from 0x80 to 0xBF cannot start a sequence, so it becomes one '?' and decoding
            // goes on with the next byte.
            out.push_back('?');
            ++i;
            continue;
        } // stray continuation byte
        // A sequence cut short by the end of the text is one unknown character.
        if (extra > 0 && i + extra >= utf8.size()) {
            out.push_back('?');
            break;
        }
        for (std::size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
        out.push_back(codeOf(cp));
        i += extra + 1;
    }
    return out;
}

char toLower(char c) { return static_cast<char>(lowerByte(static_cast<std::uint8_t>(c))); }
char toUpper(char c) { return static_cast<char>(upperByte(static_cast<std::uint8_t>(c))); }

// Converts each byte on its own, so the result is exactly as long as the input; the same holds for
// toUpper below.
std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLower(c);
    return out;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toUpper(c);
    return out;
}

} // namespace velmora::cp1251
