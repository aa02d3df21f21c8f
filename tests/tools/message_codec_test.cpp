// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/scripted_user/message_codec.h"

#include "common/cp1251.h"
#include "oscar/wire/snac.h"
#include "tools/link/payload_writer.h"
#include "tools/oscar_server/icbm_relay.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The same cookie serves outgoing encoding and the built incoming data.
constexpr std::array<std::uint8_t, 8> kCookie{1, 2, 3, 4, 5, 6, 7, 8};

/// The data of a 04,07 from 12345 on channel 1 whose TLV 2 holds `fragments`.
std::vector<std::uint8_t> incomingText(std::span<const std::uint8_t> fragments) {
    // Cookie, channel 1 and the sender come first, then a warning level of 0 and a count of 1 for
    // the single user-info TLV that follows.
    PayloadWriter out;
    out.putBytes(kCookie);
    out.putU16(1);
    out.putScreenName("12345");
    out.putU16(0);
    out.putU16(1);
    out.putTlvU16(0x0001, 0x0050);
    out.putTlvBytes(0x0002, fragments);
    return out.take();
}

// Skips the SNAC header, so the decoder gets only the data.
std::span<const std::uint8_t> snacData(const std::vector<std::uint8_t>& payload) {
    return std::span(payload).subspan(kSnacHeaderSize);
}

TEST(MessageCodec, Ucs2CyrillicArrivesAsWindows1251) {
    // A six-letter greeting in UCS-2 big-endian.
    const std::vector<std::uint8_t> ucs2{0x04, 0x1F, 0x04, 0x40, 0x04, 0x38,
                                         0x04, 0x32, 0x04, 0x35, 0x04, 0x42};
    // A capabilities fragment (0x0501) with one byte, then a text fragment (0x0101) whose charset
    // word 0x0002 marks the UCS-2 text.
    PayloadWriter fragments;
    fragments.putU16(0x0501);
    fragments.putU16(1);
    fragments.putU8(1);
    fragments.putU16(0x0101);
    // The text length plus the four bytes of the charset and subset words: 12 + 4 = 16.
    fragments.putU16(static_cast<std::uint16_t>(ucs2.size() + 4));
    fragments.putU16(0x0002);
    fragments.putU16(0x0000);
    fragments.putBytes(ucs2);
    const auto messages = decodeIncomingMessage(incomingText(fragments.data()));
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 1U);
    EXPECT_EQ((*messages)[0].sender, "12345");
    // Each two-byte UCS-2 letter becomes one Windows-1251 byte, so 12 bytes decode to 6.
    EXPECT_EQ((*messages)[0].text, "\xCF\xF0\xE8\xE2\xE5\xF2");
}

// The text goes out through the client encoder, is parsed the way the server relays it, and is
// re-encoded as incoming. Every prefix shorter than the whole, including length 0, must then fail
// to decode.
TEST(MessageCodec, EveryTruncationOfAMessageIsRejected) {
    const std::string text = cp1251::fromUtf8("Привет, мир");
    const auto sent = encodeOutgoingMessage(kCookie, 9, "777", text, TextEncoding::Ucs2);
    ASSERT_TRUE(sent);
    const auto relayed = encodeIncomingIcbm(*parseOutgoingIcbm(snacData(*sent)), "12345", 0);
    ASSERT_TRUE(relayed);
    const auto whole = snacData(*relayed);
    ASSERT_TRUE(decodeIncomingMessage(whole));
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(decodeIncomingMessage(whole.first(length))) << "cut at " << length;
}

// A channel 4 typed message declares a 500-byte text, but only "ok" follows. The decoder keeps
// what is there instead of refusing the message.
TEST(MessageCodec, TypedMessageTextLengthPastTheValueIsCut) {
    PayloadWriter typed;
    typed.putU32Le(12345);
    typed.putU8(8);
    typed.putU8(0);
    typed.putU16Le(500); // far more than follows
    typed.putBytes(std::string_view("ok"));
    PayloadWriter out;
    out.putBytes(kCookie);
    out.putU16(4);
    out.putScreenName("12345");
    out.putU16(0);
    out.putU16(0);
    out.putTlvBytes(0x0005, typed.data());
    const auto messages = decodeIncomingMessage(out.data());
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 1U);
    EXPECT_EQ((*messages)[0].channel, 4);
    EXPECT_EQ((*messages)[0].typedKind, 8);
    EXPECT_EQ((*messages)[0].text, "ok");
}

// The three refused cases: an empty recipient, one of 256 characters, and a text as long as a
// whole FLAP payload, which cannot fit once headers are added.
TEST(MessageCodec, RecipientThatNoScreenNameHoldsIsRefused) {
    EXPECT_FALSE(encodeOutgoingMessage(kCookie, 1, "", "x", TextEncoding::Cp1251));
    EXPECT_FALSE(encodeOutgoingMessage(kCookie, 1, std::string(256, '1'), "x", TextEncoding::Cp1251));
    EXPECT_FALSE(
        encodeOutgoingMessage(kCookie, 1, "1", std::string(kMaxFlapPayload, 'x'), TextEncoding::Cp1251));
}

} // namespace
} // namespace velmora
