// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/text_codec.h"

#include "common/cp1251.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(TextCodec, RoundTripsEveryWindows1251Byte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        // 0x98 is unassigned in the code page; 0x1A is the converter's own substitute mark.
        if (b != 0x98 && b != 0x1A) all.push_back(static_cast<char>(b));
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD"
                           "b\xF0\x9F\x98\x80"
                           "c"),
              "a?b?c"); // CJK and an emoji
}

TEST(TextCodec, AgreesWithTheLiteralConverterOnEveryLetterItCovers) {
    const std::string letters =
        "Ошибка: АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё№ /?";
    EXPECT_EQ(cp1251::fromUtf8(letters), utf8ToCp1251(letters));
    EXPECT_EQ(cp1251ToUtf8(cp1251::fromUtf8(letters)), letters);
}

} // namespace
} // namespace velmora
