// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cp1251.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Cp1251FromUtf8, MapsAsciiRussianAndNumeroSign) {
    EXPECT_EQ(cp1251::fromUtf8("Hi, /in"), "Hi, /in");
    EXPECT_EQ(cp1251::fromUtf8("Ошибка"), "\xCE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ(cp1251::fromUtf8("АЯаяЁё№"), "\xC0\xDF\xE0\xFF\xA8\xB8\xB9");
}

TEST(Cp1251FromUtf8, UnknownOrBrokenSequencesBecomeQuestionMarks) {
    EXPECT_EQ(cp1251::fromUtf8("a\xE2\x82\xAC" "b"), "a?b");      // euro sign: not in the covered set
    EXPECT_EQ(cp1251::fromUtf8("a\x80" "b"), "a?b");              // stray continuation byte
    EXPECT_EQ(cp1251::fromUtf8("ab\xD0"), "ab?");                 // sequence cut by the end
    EXPECT_EQ(cp1251::fromUtf8("\xF0\x9F\x98"), "?");             // four-byte lead cut short
}

TEST(Cp1251Case, FoldsLatinCyrillicAndExtraLetters) {
    EXPECT_EQ(cp1251::toLower("ABC xyz"), "abc xyz");
    EXPECT_EQ(cp1251::toLower(cp1251::fromUtf8("ВАСЯ Ёж")), cp1251::fromUtf8("вася ёж"));
    EXPECT_EQ(cp1251::toUpper(cp1251::fromUtf8("вася ёж")), cp1251::fromUtf8("ВАСЯ ЁЖ"));
    EXPECT_EQ(cp1251::toLower('\xA1'), '\xA2'); // Ў -> ў
    EXPECT_EQ(cp1251::toUpper('\xBC'), '\xA3'); // ј -> Ј
    EXPECT_EQ(cp1251::toLower('7'), '7');
    EXPECT_EQ(cp1251::toLower('\xB9'), '\xB9'); // № has no case
}

} // namespace
} // namespace velmora
