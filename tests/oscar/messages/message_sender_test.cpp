// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/message_sender.h"

#include "contacts/contact_list.h"
#include "oscar/fake_packet_sink.h"
#include "oscar/messages/message_split.h"
#include "oscar/messages/wire_cookies.h"
#include "oscar/packet_builder.h"
#include "oscar/session_state.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/request_ids.h"
#include "support/still_session_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Pieces = std::vector<std::string_view>;

constexpr auto kShortWait = 20ms;
// A stand-in address: the sender only passes the connection through to the queue.
Connection* const kConnection = reinterpret_cast<Connection*>(0x1000);

// Offsets in a sent 04,06 frame: FLAP header 6, SNAC header 10, cookie 8, channel 2, then
// the recipient's length byte.
constexpr std::size_t kRequestIdOffset = 6 + 6;
constexpr std::size_t kCookieOffset = 6 + 10;
constexpr std::size_t kRecipientOffset = kCookieOffset + 8 + 2;

std::uint32_t requestIdOf(const Bytes& frame) {
    return (std::uint32_t{frame[kRequestIdOffset]} << 24) |
           (std::uint32_t{frame[kRequestIdOffset + 1]} << 16) |
           (std::uint32_t{frame[kRequestIdOffset + 2]} << 8) | frame[kRequestIdOffset + 3];
}

/// The cookie of a sent 04,06 frame; all zero when the frame is too short to hold one.
IcbmCookie cookieOf(const Bytes& frame) {
    IcbmCookie cookie{};
    if (frame.size() >= kCookieOffset + cookie.size())
        std::copy_n(frame.begin() + kCookieOffset, cookie.size(), cookie.begin());
    return cookie;
}

std::uint16_t u16At(const Bytes& frame, std::size_t offset) {
    return static_cast<std::uint16_t>((frame[offset] << 8) | frame[offset + 1]);
}

/// The text of a sent 04,06 frame, after checking that both lengths in front of it agree with it.
std::string messageTextOf(const Bytes& frame) {
    const std::size_t tlvOffset = kRecipientOffset + 1 + frame[kRecipientOffset];
    const std::size_t textOffset = tlvOffset + 4 + 5 + 8;
    const std::size_t textLength = frame.size() - textOffset;
    EXPECT_EQ(u16At(frame, tlvOffset + 2), textLength + 13);
    EXPECT_EQ(u16At(frame, tlvOffset + 4 + 5 + 2), textLength + 4);
    EXPECT_EQ(u16At(frame, 4), frame.size() - 6); // FLAP payload length
    return {frame.begin() + static_cast<std::ptrdiff_t>(textOffset), frame.end()};
}

class MessageSenderTest : public ::testing::Test {
  protected:
    MessageSenderTest() { EXPECT_EQ(m_contacts.add("111", "Ann"), AddResult::Added); }

    test::TempDir m_dir;
    test::FakePacketSink m_sink;
    PacketBuilder m_builder{m_sink, kShortWait};
    test::StillSessionWindow m_window;
    SessionState m_state{m_window, SessionStage::Online};
    ContactList m_contacts{m_dir.file("AccList.ini")};
    MessageSender m_sender{m_builder, m_state, m_contacts, kConnection};
};

TEST_F(MessageSenderTest, RelayLineLayoutByteForByte) {
    const std::string text = "Hello, chat members!"; // 20 bytes
    m_sender.sendInstantMessage("111", "123456", text, false, true);

    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    Bytes expected{
        0x2A, 0x02, 0x00, 0x00, 0x00, 0x40,                         // channel 2, payload 64 bytes
        0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 04,06, flags 0, request id 0
        0x40, 0x14, 0xD2, 0xE0, 0xEA, 0x09, 0x7E, 0xEB,             // relay cookie
        0x00, 0x01,                                                 // channel 1
        0x06, '1',  '2',  '3',  '4',  '5',  '6',                    // recipient
        0x00, 0x02, 0x00, 0x21,                                     // TLV 2, length 20 + 13
        0x05, 0x01, 0x00, 0x01, 0x01,                               // capabilities fragment
        0x01, 0x01, 0x00, 0x18,                                     // text fragment, 20 + 4
        0x00, 0x00, 0x00, 0x00,                                     // character set, subset
    };
    expected.insert(expected.end(), text.begin(), text.end()); // nothing follows the text
    EXPECT_EQ(entries[0].bytes, expected);
    EXPECT_EQ(entries[0].connection, kConnection);
    EXPECT_EQ(entries[0].recipientUin, "123456"); // traced, and dropped if the member leaves
    EXPECT_EQ(entries[0].requestId, 0U);
}

TEST_F(MessageSenderTest, PrivateMessageCarriesDirectCookieAndIsNotTraced) {
    // The operator's dialog: the bot's own UIN needs no nick.
    m_sender.sendInstantMessage("999", "123456", "Hello, chat members!", true, false);
    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(cookieOf(entries[0].bytes), test::kDirectCookieOnWire);
    EXPECT_FALSE(entries[0].recipientUin);
    EXPECT_EQ(messageTextOf(entries[0].bytes), "Hello, chat members!");

    // A bot reply: direct, but with the relay cookie.
    m_sender.sendInstantMessage("", "123456", "ok", true, true);
    ASSERT_EQ(m_sink.entries().size(), 2U);
    EXPECT_EQ(cookieOf(m_sink.entries()[1].bytes), test::kRelayCookieOnWire);
    EXPECT_FALSE(m_sink.entries()[1].recipientUin);
    EXPECT_EQ(requestIdOf(m_sink.entries()[1].bytes), 1U);
}

TEST_F(MessageSenderTest, SkippedMessagesSendNothingAndUseNoRequestId) {
    struct Case {
        const char* name;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"signing on",
         [this] {
             m_state.apply(SessionEvent::Start); // a new login: signing on until its server list
             m_sender.sendInstantMessage("111", "123456", "x", true, true);
             m_state.apply(SessionEvent::Stop);
         }},
        {"chat line from a sender without a contact",
         [this] { m_sender.sendInstantMessage("222", "123456", "x", false, true); }},
        {"chat line from an empty sender",
         [this] { m_sender.sendInstantMessage("", "123456", "x", false, true); }},
        {"recipient too long for its length byte",
         [this] { m_sender.sendInstantMessage("111", std::string(256, '1'), "x", true, false); }},
        {"packetLock busy",
         [this] {
             const auto holder = m_builder.beginPacket(FlapChannel::SnacData);
             ASSERT_TRUE(holder.isOpen());
             m_sender.sendInstantMessage("111", "123456", "x", false, true);
         }},
    };
    for (const auto& c : cases) {
        c.send();
        EXPECT_TRUE(m_sink.entries().empty()) << c.name;
    }
    m_sender.sendInstantMessage("111", "123456", "x", false, true);
    ASSERT_EQ(m_sink.entries().size(), 1U);
    EXPECT_EQ(requestIdOf(m_sink.entries()[0].bytes), 0U);
    EXPECT_EQ(m_sink.entries()[0].requestId, 0U);
}

TEST_F(MessageSenderTest, LongTextArrivesWholeInPiecesCutAtLineEnds) {
    // About 21 KB of lines of varied lengths, with both line ends.
    std::string text;
    for (int i = 0; text.size() < 21000; ++i)
        text += std::string(static_cast<std::size_t>(40 + (i * 37) % 300), static_cast<char>('a' + i % 26)) +
                (i % 3 == 0 ? "\r\n" : "\n");
    text += "last line without an end";
    m_sender.sendInstantMessage("111", "123456", text, false, true);

    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 4U); // 21 KB at most 7000 bytes each, lines kept whole
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string piece = messageTextOf(entries[i].bytes);
        EXPECT_LE(piece.size(), kMaxMessageTextBytes);
        // Every piece but the last ends at a line end, and is as large as whole lines allow.
        if (i + 1 < entries.size()) {
            EXPECT_EQ(piece.back(), '\n') << i;
            EXPECT_GT(piece.size(), kMaxMessageTextBytes - 350) << i;
        }
        EXPECT_EQ(entries[i].requestId, i);
        EXPECT_EQ(entries[i].recipientUin, "123456");
        joined += piece;
    }
    EXPECT_EQ(joined, text);
}

TEST_F(MessageSenderTest, LineLongerThanAMessageIsCutAtTheLimit) {
    const std::string text(2 * kMaxMessageTextBytes + 100, 'z');
    m_sender.sendInstantMessage("999", "123456", text, true, false);
    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(messageTextOf(entries[0].bytes).size(), kMaxMessageTextBytes);
    EXPECT_EQ(messageTextOf(entries[1].bytes).size(), kMaxMessageTextBytes);
    EXPECT_EQ(messageTextOf(entries[2].bytes).size(), 100U);
}

TEST_F(MessageSenderTest, TextsFromTwoThreadsAreNeverInterleaved) {
    const std::string first(3 * kMaxMessageTextBytes, 'a');
    const std::string second(3 * kMaxMessageTextBytes, 'b');
    {
        std::jthread a([&] { m_sender.sendInstantMessage("111", "1001", first, false, true); });
        std::jthread b([&] { m_sender.sendInstantMessage("111", "1002", second, false, true); });
    }
    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 6U);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].recipientUin, entries[i < 3 ? 0 : 3].recipientUin) << i;
        EXPECT_EQ(entries[i].requestId, i);
    }
}

TEST_F(MessageSenderTest, AuthorizationGrantLayout) {
    m_sender.sendAuthorizationGrant("123456", kRequestId_13_1A_Grant);
    m_sender.sendAuthorizationGrant("7", kRequestId_13_1A_GrantOnRequest);
    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].bytes,
              (Bytes{
                  0x2A, 0x02, 0x00, 0x00, 0x00, 0x14,                         // payload 20 bytes
                  0x00, 0x13, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, // 13,1A, id 100
                  0x06, '1',  '2',  '3',  '4',  '5',  '6',                    // UIN
                  0x01, 0x00, 0x00,                                           // granted, no reason text
              }));
    EXPECT_FALSE(entries[0].recipientUin);
    EXPECT_EQ(entries[1].bytes[kRequestIdOffset + 3], 23);
    EXPECT_EQ(entries[1].bytes.size(), 6U + 10 + 2 + 3);
}

TEST(SplitMessageText, PiecesEndAtLineEndsAndJoinToTheText) {
    struct Case {
        std::string_view text;
        std::size_t limit;
        Pieces expected;
    };
    const Case cases[] = {
        {"", 5, {""}},
        {"abcde", 5, {"abcde"}},                           // exactly the limit: one piece
        {"ab\ncd\nef", 5, {"ab\n", "cd\nef"}},             // "ab\ncd\n" is 6: too long
        {"a\r\nb\r\ncdefgh", 6, {"a\r\nb\r\n", "cdefgh"}}, // CR LF stays with its line
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},     // a long line is cut at the limit
        {"abcd\r\nef", 5, {"abcd", "\r\nef"}},             // never between CR and LF
        {"abc\ndefghijk\nl", 5, {"abc\n", "defgh", "ijk\nl"}},
        {"abc", 0, {"a", "b", "c"}}, // a zero limit still gets through
    };
    for (const auto& c : cases) {
        const auto pieces = splitMessageText(c.text, c.limit);
        EXPECT_EQ(pieces, c.expected) << c.text;
    }
}

} // namespace
} // namespace velmora
