// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(DecodeUnicodeText, ConvertsToWindows1251) {
    const DecodeCase cases[] = {
        {"UTF-8 word", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0", "\xB8\xEB\xEA\xE0"},
        {"no lead byte", "Hello, \xEF\xF0\xE8\xE2\xE5\xF2!", "Hello, \xEF\xF0\xE8\xE2\xE5\xF2!"},
        // First and last letter of each UTF-8 block: D0 90..D0 BF -> C0..EF, D1 80..D1 8F -> F0..FF.
        {"UTF-8 block edges", "\xD0\x90\xD0\xBF\xD1\x80\xD1\x8F", "\xC0\xEF\xF0\xFF"},
        {"UTF-8 between ASCII",
         "a\xD0\xB0"
         "b",
         "a\xE0"
         "b"},
        {"UCS-2 units", "\x00\x41\x00\xE0"s, "A\xE0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUnicodeText(c.input), c.expected) << c.name;
    }
}

TEST(DecodeUnicodeText, WindowsLettersThatLookLikeLeadsStay) {
    const DecodeCase cases[] = {
        // A lead in the last position is one byte: nothing is read past the text.
        {"trailing D0", "ab\xD0", "ab\xD0"},
        {"trailing 00", "\x00\x41\x00"s, "A\x00"s},
        // 0xD0 is "Р", 0xD1 is "С" when no continuation byte follows.
        {"Р before ASCII",
         "\xD0"
         "a",
         "\xD0"
         "a"},
        {"С before space", "\xD1 \xD1", "\xD1 \xD1"},
        {"Р before UTF-8", "\xD0\xD0\xB0", "\xD0\xE0"},
        // "Ря": the one-byte 0xFF must stay "я", not become "?".
        {"я after Р", "\xD0\xFF", "\xD0\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUnicodeText(c.input), c.expected) << c.name;
    }
}

TEST(DecodeUnicodeText, IoLettersLandOnTheirWindowsCodes) {
    // Ё and ё lie outside the contiguous А..я block in both encodings.
    EXPECT_EQ(decodeUnicodeText("\xD0\x81\xD1\x91"), "\xA8\xB8");
}

} // namespace
} // namespace velmora
