// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(Cp1251FromUtf8, MapsAsciiRussianAndNumeroSign) {
    EXPECT_EQ(cp1251::fromUtf8("Hi, /in"), "Hi, /in");
    EXPECT_EQ(cp1251::fromUtf8("Ошибка"), "\xCE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ(cp1251::fromUtf8("АЯаяЁё№"), "\xC0\xDF\xE0\xFF\xA8\xB8\xB9");
}

// The 66 letters of the Russian alphabet in alphabetical order with their Windows-1251 bytes,
// written out here rather than derived: the code page puts А..я at 0xC0..0xFF but Ё and ё
// apart, at 0xA8 and 0xB8.
struct RussianLetter {
    const char* upperUtf8;
    const char* lowerUtf8;
    unsigned char upperByte;
    unsigned char lowerByte;
};

constexpr RussianLetter kRussianLetters[] = {
    {"А", "а", 0xC0, 0xE0}, {"Б", "б", 0xC1, 0xE1}, {"В", "в", 0xC2, 0xE2}, {"Г", "г", 0xC3, 0xE3},
    {"Д", "д", 0xC4, 0xE4}, {"Е", "е", 0xC5, 0xE5}, {"Ё", "ё", 0xA8, 0xB8}, {"Ж", "ж", 0xC6, 0xE6},
    {"З", "з", 0xC7, 0xE7}, {"И", "и", 0xC8, 0xE8}, {"Й", "й", 0xC9, 0xE9}, {"К", "к", 0xCA, 0xEA},
    {"Л", "л", 0xCB, 0xEB}, {"М", "м", 0xCC, 0xEC}, {"Н", "н", 0xCD, 0xED}, {"О", "о", 0xCE, 0xEE},
    {"П", "п", 0xCF, 0xEF}, {"Р", "р", 0xD0, 0xF0}, {"С", "с", 0xD1, 0xF1}, {"Т", "т", 0xD2, 0xF2},
    {"У", "у", 0xD3, 0xF3}, {"Ф", "ф", 0xD4, 0xF4}, {"Х", "х", 0xD5, 0xF5}, {"Ц", "ц", 0xD6, 0xF6},
    {"Ч", "ч", 0xD7, 0xF7}, {"Ш", "ш", 0xD8, 0xF8}, {"Щ", "щ", 0xD9, 0xF9}, {"Ъ", "ъ", 0xDA, 0xFA},
    {"Ы", "ы", 0xDB, 0xFB}, {"Ь", "ь", 0xDC, 0xFC}, {"Э", "э", 0xDD, 0xFD}, {"Ю", "ю", 0xDE, 0xFE},
    {"Я", "я", 0xDF, 0xFF},
};

TEST(Cp1251FromUtf8, EveryRussianLetterBecomesItsCodePageByte) {
    std::string alphabet;
    std::string expected;
    for (const auto& letter : kRussianLetters) {
        EXPECT_EQ(cp1251::fromUtf8(letter.upperUtf8), std::string(1, static_cast<char>(letter.upperByte)))
            << letter.upperUtf8;
        EXPECT_EQ(cp1251::fromUtf8(letter.lowerUtf8), std::string(1, static_cast<char>(letter.lowerByte)))
            << letter.lowerUtf8;
        alphabet += std::string(letter.upperUtf8) + letter.lowerUtf8;
        expected += {static_cast<char>(letter.upperByte), static_cast<char>(letter.lowerByte)};
    }
    // In one run, as the program's texts hold them: one byte per letter, nothing in between.
    EXPECT_EQ(cp1251::fromUtf8(alphabet), expected);
    EXPECT_EQ(expected.size(), 66u);
}

TEST(Cp1251Case, EveryRussianLetterFoldsToItsPair) {
    for (const auto& letter : kRussianLetters) {
        const char upper = static_cast<char>(letter.upperByte);
        const char lower = static_cast<char>(letter.lowerByte);
        EXPECT_EQ(cp1251::toLower(upper), lower) << letter.upperUtf8;
        EXPECT_EQ(cp1251::toUpper(lower), upper) << letter.lowerUtf8;
        EXPECT_EQ(cp1251::toLower(lower), lower) << letter.lowerUtf8;
        EXPECT_EQ(cp1251::toUpper(upper), upper) << letter.upperUtf8;
    }
}

TEST(Cp1251FromUtf8, UnknownOrBrokenSequencesBecomeQuestionMarks) {
    EXPECT_EQ(cp1251::fromUtf8("a\xE2\x82\xAC"
                               "b"),
              "a?b"); // euro sign: not in the covered set
    EXPECT_EQ(cp1251::fromUtf8("a\x80"
                               "b"),
              "a?b");                                 // stray continuation byte
    EXPECT_EQ(cp1251::fromUtf8("ab\xD0"), "ab?");     // sequence cut by the end
    EXPECT_EQ(cp1251::fromUtf8("\xF0\x9F\x98"), "?"); // four-byte lead cut short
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
