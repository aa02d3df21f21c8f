// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/incoming_message.h"

#include "oscar/messages/incoming_snac.h"
#include "oscar/messages/ucs2_text.h"
#include "oscar/messages/wire_cookies.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::asBytes;
using test::Bytes;
using test::ByteWriter;
using Texts = std::vector<std::string>;

// Each unit is two bytes read big-endian. For example 0x0410 gives 0x10 + 0xB0 = 0xC0, and 0x045F
// gives 0x5F + 0xB0 = 0x10F, kept as 0x0F.
TEST(Ucs2ToCp1251, MapsCyrillicAndKeepsLowBytesElsewhere) {
    struct Case {
        Bytes units;
        std::string expected;
    };
    const Case cases[] = {
        {{0x04, 0x10, 0x04, 0x4F}, "\xC0\xFF"}, // А and я: the ends of the contiguous block
        {{0x04, 0x51, 0x04, 0x01}, "\xB8\xA8"}, // ё and Ё sit outside it
        {{0x04, 0x00, 0x04, 0x5F}, "\xB0\x0F"}, // other U+04xx: xx + 0xB0, modulo 256
        {{0x00, 0x41, 0x21, 0x16}, "A\x16"},    // outside U+04xx: the low byte
        {{0x04, 0x1F, 0x04}, "\xCF"},           // a last odd byte is half a unit
        {{}, ""},
    };
    // The input bytes are printed on failure, since the expected strings alone do not show which
    // case broke.
    for (const auto& c : cases)
        EXPECT_EQ(ucs2ToCp1251(c.units), c.expected) << ::testing::PrintToString(c.units);
}

// Checks every field the parser extracts from a channel-1 message. hasRelayCookie is set only by
// the relay cookie, and typed stays empty outside channel 4.
TEST(ParseIncomingMessage, ReadsCookieChannelSenderAndUcs2Text) {
    // A six-letter Russian greeting in UCS-2.
    const Bytes greeting{0x04, 0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, 0x32, 0x04, 0x35, 0x04, 0x42};
    const auto message =
        parseIncomingMessage(test::plainTextSnac("123456", greeting, kCharsetUcs2, test::kRelayCookieOnWire));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->hasRelayCookie);
    EXPECT_EQ(message->channel, kIcbmChannelPlainText);
    EXPECT_EQ(message->senderUin, "123456");
    EXPECT_EQ(message->texts, Texts{"\xCF\xF0\xE8\xE2\xE5\xF2"});
    EXPECT_FALSE(message->typed);

    const auto plain = parseIncomingMessage(test::plainTextSnac("7", asBytes("hi")));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->hasRelayCookie);
    EXPECT_EQ(plain->texts, Texts{"hi"});

    // The program's other cookie marks nothing.
    const auto direct =
        parseIncomingMessage(test::plainTextSnac("7", asBytes("hi"), 0, test::kDirectCookieOnWire));
    ASSERT_TRUE(direct);
    EXPECT_FALSE(direct->hasRelayCookie);
}

TEST(ParseIncomingMessage, EveryTextFragmentOfEveryMessageTlvInOrder) {
    // TLV 2 with two text fragments around a fragment of another id, then a TLV 2 with a third;
    // a user-information TLV of type 2 in front holds no text fragment and adds nothing.
    const Bytes firstTlv = ByteWriter{}
                               .raw(test::textFragment(asBytes("one")))
                               .u16(0x0102)
                               .u16(2)
                               .u8('x')
                               .u8('y')
                               .raw(test::textFragment(asBytes("two")))
                               .bytes;
    // Texts are collected across both message-data TLVs in wire order. The empty TLV 0x000B
    // between them neither stops the scan nor adds text.
    const Bytes rest = ByteWriter{}
                           .tlv(0x0002, {0x3B, 0x9A, 0xCA, 0x00})
                           .tlv(kIcbmTlvMessageData, firstTlv)
                           .tlv(0x000B, {})
                           .raw(test::messageDataTlv(asBytes("three")))
                           .bytes;
    const auto message = parseIncomingMessage(test::incomingSnac(test::kClientCookie, 1, "42", 1, rest));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->texts, (Texts{"one", "two", "three"}));
}

// No declared length may carry the parser past the bytes it was given. A fragment, TLV or UIN that
// overruns is skipped or ends the scan, and text read before it is kept.
TEST(ParseIncomingMessage, HostileLengthsStayWithinTheSnac) {
    const Bytes fragmentPastTlv = ByteWriter{}
                                      .raw(test::textFragment(asBytes("kept")))
                                      .u16(kFragmentText)
                                      .u16(200)
                                      .u16(0)
                                      .u16(0)
                                      .raw("cut")
                                      .bytes;
    // Length 3 is too short to hold the character set and subset words, so this fragment is
    // skipped while the TLV that follows is still read.
    const Bytes shortFragment = ByteWriter{}.u16(kFragmentText).u16(3).u8(0).u8(0).u8('z').bytes;
    struct Case {
        const char* name;
        Bytes snac;
        bool readable;
        Texts texts;
    };
    // A message is readable exactly when the sender fits. The SNAC header takes 10 bytes, the
    // cookie 8, the channel 2, then the length byte and at most 16 UIN characters. Everything
    // after that is optional, so a message ending right after its sender still parses, with no
    // texts.
    const Case cases[] = {
        {"shorter than a SNAC header", Bytes(9, 0), false, {}},
        {"ends inside the cookie", Bytes(15, 0), false, {}},
        {"UIN length 255 with 255 bytes there",
         test::plainTextSnac(std::string(255, '9'), asBytes("x")),
         false,
         {}},
        {"UIN length 255 past the end",
         ByteWriter{}.raw(Bytes(18, 0)).u16(1).u8(255).raw("12345").bytes,
         false,
         {}},
        {"UIN of 16 characters is taken",
         test::plainTextSnac(std::string(16, '1'), asBytes("x")),
         true,
         {"x"}},
        {"UIN of 17 characters is not", test::plainTextSnac(std::string(17, '1'), asBytes("x")), false, {}},
        {"no warning level and TLV count",
         ByteWriter{}.raw(Bytes(10, 0)).raw(Bytes(8, 0)).u16(1).u8(1).u8('5').bytes,
         true,
         {}},
        {"fragment length past its TLV",
         test::incomingSnac(test::kClientCookie, 1, "5", 0, ByteWriter{}.tlv(2, fragmentPastTlv).bytes),
         true,
         {"kept"}},
        {"fragment too short for its character set",
         test::incomingSnac(
             test::kClientCookie, 1, "5", 0,
             ByteWriter{}.tlv(2, shortFragment).raw(test::messageDataTlv(asBytes("ok"))).bytes),
         true,
         {"ok"}},
        {"TLV length past the SNAC",
         test::incomingSnac(
             test::kClientCookie, 1, "5", 0,
             ByteWriter{}.raw(test::messageDataTlv(asBytes("first"))).u16(2).u16(0xFFFF).raw("zz").bytes),
         true,
         {"first"}},
    };
    // Readable cases must also give exactly the listed texts, which proves where the scan stopped.
    for (const auto& c : cases) {
        const auto message = parseIncomingMessage(c.snac);
        ASSERT_EQ(message.has_value(), c.readable) << c.name;
        if (message) {
            EXPECT_EQ(message->texts, c.texts) << c.name;
        }
    }
}

// Every proper prefix of both a channel-1 and a channel-4 message is parsed. kSenderEnd is 10 + 8
// + 2 + 1 + 6 = 27, the first length at which the six-digit sender is complete.
TEST(ParseIncomingMessage, EveryTruncationIsReadSafely) {
    const Bytes whole = test::plainTextSnac("123456", asBytes("hello"));
    const Bytes typed = test::typedSnac("123456", 1, asBytes("hello"));
    constexpr std::size_t kSenderEnd = 10 + 8 + 2 + 1 + 6;
    for (const Bytes* snac : {&whole, &typed}) {
        for (std::size_t n = 0; n < snac->size(); ++n) {
            const auto message = parseIncomingMessage(std::span(snac->data(), n));
            ASSERT_EQ(message.has_value(), n >= kSenderEnd) << n;
            // The text is the last field: no prefix yields it whole.
            if (message && !message->texts.empty()) {
                EXPECT_NE(message->texts.front(), "hello") << n;
            }
            if (message && message->typed) {
                EXPECT_NE(message->typed->text, "hello") << n;
            }
        }
    }
}

// The parser skips the counted user-information TLVs and then expects TLV 5 at once. A count of 0
// still skips one TLV, and a count beyond the data finds no TLV 5.
TEST(ParseIncomingMessage, TypedMessageBehindTheUserInformation) {
    struct Case {
        const char* name;
        Bytes snac;
        std::optional<std::uint8_t> type; ///< nothing: no typed message
        std::string text;
    };
    // Five text bytes including the NUL; the parser drops the NUL, giving "away".
    const Bytes tlv5 = test::typedMessageTlv(0xE8, Bytes{'a', 'w', 'a', 'y', 0});
    const Case cases[] = {
        {"NUL terminator dropped", test::typedSnac("9", 0xE8, Bytes{'a', 'w', 'a', 'y', 0}), 0xE8, "away"},
        {"UCS-2 text decoded", test::typedSnac("9", 1, Bytes{0x00, 'o', 0x00, 'k', 0x00, 0x00}), 1, "ok"},
        {"count 0 still skips one TLV",
         test::incomingSnac(test::kClientCookie, 4, "9", 0, ByteWriter{}.tlv(1, {0, 0}).raw(tlv5).bytes),
         0xE8, "away"},
        {"count 0 with TLV 5 first skips it",
         test::incomingSnac(test::kClientCookie, 4, "9", 0, tlv5),
         {},
         ""},
        {"next TLV is not 5",
         test::incomingSnac(test::kClientCookie, 4, "9", 1,
                            ByteWriter{}.tlv(1, {0, 0}).tlv(2, {0, 0}).raw(tlv5).bytes),
         {},
         ""},
        {"TLV count huge",
         test::incomingSnac(test::kClientCookie, 4, "9", 0xFFFF,
                            ByteWriter{}.raw(test::userInfoTlvs()).raw(tlv5).bytes),
         {},
         ""},
        {"TLV 5 too short for the text length",
         test::incomingSnac(test::kClientCookie, 4, "9", 1,
                            ByteWriter{}.tlv(1, {}).tlv(5, {0, 0, 0, 1, 1, 0, 5}).bytes),
         {},
         ""},
        {"text length past TLV 5: cut to what is there",
         test::incomingSnac(test::kClientCookie, 4, "9", 1,
                            ByteWriter{}
                                .tlv(1, {})
                                .tlv(5, ByteWriter{}.u32(9).u8(4).u8(0).u16le(0xFFFF).raw("abc").bytes)
                                .bytes),
         4, "abc"},
    };
    // Every case parses, since the sender is intact. Channel 4 never yields plain texts, and the
    // typed part is present only where TLV 5 could be read.
    for (const auto& c : cases) {
        const auto message = parseIncomingMessage(c.snac);
        ASSERT_TRUE(message) << c.name;
        EXPECT_EQ(message->channel, kIcbmChannelTyped) << c.name;
        EXPECT_TRUE(message->texts.empty()) << c.name;
        ASSERT_EQ(message->typed.has_value(), c.type.has_value()) << c.name;
        if (!message->typed) continue;
        EXPECT_EQ(message->typed->type, *c.type) << c.name;
        EXPECT_EQ(message->typed->text, c.text) << c.name;
    }
}

} // namespace
} // namespace velmora
