// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cp1251.h"
#include "oscar/session/snac_error_text.h"
#include "oscar/wire/request_ids.h"
#include "session_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

using test::asBytes;
using test::Bytes;
using test::ByteWriter;

// SetUp runs the whole sign-on and consumes every client frame, so each test starts Online with
// nothing left to read.
class SnacDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override { m_peer.signOn(); }

    /// A screen-name body: uint8 length and the UIN.
    static Bytes screenName(std::string_view uin) {
        return ByteWriter{}.u8(static_cast<std::uint8_t>(uin.size())).raw(uin).bytes;
    }
    std::vector<std::string> linesAfter(std::size_t mark) const {
        const auto all = m_rig.consoleTexts();
        return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
    }

    test::SessionRig m_rig;
    test::ScriptedPeer m_peer{m_rig};
};

// A channel-2 payload of 9 bytes is one byte short of the 10-byte SNAC header and gives a single
// error line.
TEST_F(SnacDispatchTest, PayloadShorterThanASnacHeader) {
    m_rig.console.clear();
    m_peer.inject(2, Bytes(9, 0x01));
    EXPECT_EQ(m_rig.consoleTexts(),
              std::vector<std::string>{cp1251::fromUtf8("Получен неверный SNAC-пакет")});
}

// An edit ack prints a line only when its request id is 8 and its result has a text. Any other
// request id is silent, whatever the result, and so is an unknown result under id 8.
TEST_F(SnacDispatchTest, ListEditResultCountsOnlyForRequestIdEight) {
    const struct {
        std::uint32_t requestId;
        std::uint16_t result;
        const char* line; ///< nullptr: silent
    } cases[] = {
        {8, 0x00, "Контакт успешно добавлен"},
        {8, 0x0E, "Ошибка: невозможно добавить контакт, т.к. он требует авторизации"},
        {8, 0x05, nullptr},   // not in the table
        {9, 0x00, nullptr},   // the group update
        {101, 0x03, nullptr}, // a contact added under its item id
    };
    // Clearing the console for each case keeps every case checking only its own lines.
    for (const auto& c : cases) {
        m_rig.console.clear();
        m_peer.injectSnac(kSnac_13_0E_EditAck, ByteWriter{}.u16(c.result).bytes, c.requestId);
        const auto lines = m_rig.consoleTexts();
        if (c.line == nullptr) {
            EXPECT_TRUE(lines.empty()) << c.requestId << "/" << c.result;
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{cp1251::fromUtf8(c.line)})
                << c.requestId << "/" << c.result;
        }
    }
}

// A server error prints a heading and the code as two lines. A list error prints a heading and the
// snacErrorText line, but only the heading when the code has no text, as 25 does. The pause
// warning takes no data.
TEST_F(SnacDispatchTest, ErrorsOfTheServerAndTheList) {
    m_rig.console.clear();
    m_peer.injectSnac(kSnac_01_01_Error, ByteWriter{}.u16(5).bytes);
    m_peer.injectSnac(kSnac_13_01_ListError, ByteWriter{}.u16(4).bytes);
    m_peer.injectSnac(kSnac_13_01_ListError, ByteWriter{}.u16(25).bytes); // no text for 25
    m_peer.injectSnac(kSnac_01_0B_PauseWarning, {});
    EXPECT_EQ(
        m_rig.consoleTexts(),
        (std::vector<std::string>{cp1251::fromUtf8("Сервер сообщает об ошибке. Код:"), "5",
                                  cp1251::fromUtf8("Ошибка списка сервера"), "Recipient is not logged in",
                                  cp1251::fromUtf8("Ошибка списка сервера"),
                                  cp1251::fromUtf8("Предупреждение: сервер скоро разорвет подключение...")}));
}

// Subtypes the dispatcher does not handle in families 9, 0x15 and 4 are dropped silently. Only
// family 0x17, which it does not know, prints a line, with family and subtype in two-digit hex.
TEST_F(SnacDispatchTest, UnknownFamiliesAreNamedAndKnownOnesIgnored) {
    m_rig.console.clear();
    m_peer.injectSnac({0x0009, 0x0003}, {});
    m_peer.injectSnac({0x0015, 0x0003}, Bytes(20, 0));
    m_peer.injectSnac({0x0004, 0x0005}, {});
    EXPECT_TRUE(m_rig.consoleTexts().empty());
    m_peer.injectSnac({0x0017, 0x0001}, {});
    EXPECT_EQ(
        m_rig.consoleTexts(),
        std::vector<std::string>{cp1251::fromUtf8("Получен SNAC-пакет неизвестного семейства: ") + "17,01"});
}

// After sign-on, a rate info without class 3 only replaces the classes, with no warning and no
// speed change. A second rig at the start of sign-on shows the other path: warnings, slow chat
// speed, and classes and groups still applied.
TEST_F(SnacDispatchTest, RateInfoWithoutClassThreeDuringSignOnSwitchesToSlowSpeed) {
    m_rig.console.clear();
    m_peer.injectSnac(kSnac_01_07_RateInfo, test::rateInfoData({1, 2, 4, 5}));
    // Signed on already: only the classes change.
    EXPECT_TRUE(m_rig.consoleTexts().empty());
    EXPECT_FALSE(m_rig.settings.snapshot().chatSpeedSlow);

    // A separate rig, since the fixture's session is already online.
    test::SessionRig rig;
    test::ScriptedPeer peer(rig);
    rig.session.startSession();
    peer.accept();
    peer.injectSnac(kSnac_01_07_RateInfo, test::rateInfoData({1, 2, 4, 5}));
    EXPECT_TRUE(rig.consoleHas(cp1251::fromUtf8("Внимание! Ограничения не получены!")));
    EXPECT_TRUE(rig.consoleHas(cp1251::fromUtf8("Безопасная скорость пока недоступена!")));
    EXPECT_TRUE(rig.settings.snapshot().chatSpeedSlow);
    EXPECT_TRUE(rig.limiter.getRateClass(5));
    EXPECT_EQ(rig.limiter.classOfSnac(0x0004, 0x0006), 1);
}

// The group bytes are read as the start of a second record that the data does not complete, so
// class 7 is kept and 04,06 never maps to it.
TEST_F(SnacDispatchTest, RateInfoWithHostileCountsKeepsWhatIsThere) {
    ByteWriter w;
    w.u16(0xFFFF);
    test::rateClassRecord(w, 7);
    w.u16(7).u16(0xFFFF).u16(0x0004).u16(0x0006);
    m_peer.injectSnac(kSnac_01_07_RateInfo, w.bytes);
    EXPECT_TRUE(m_rig.limiter.getRateClass(7));
    EXPECT_NE(m_rig.limiter.classOfSnac(0x0004, 0x0006), 7)
        << "the group came after a record that was not there";
}

// Code 2 carries a record and sets class 2's current level to 4321; the code-3 record that follows
// leaves it unchanged.
TEST_F(SnacDispatchTest, RateChangeUpdatesTheClassOnlyForCodesWithARecord) {
    ByteWriter warning;
    warning.u16(2);
    test::rateClassRecord(warning, 2, 4321);
    m_peer.injectSnac(kSnac_01_0A_RateChange, warning.bytes);
    EXPECT_EQ(m_rig.limiter.getRateClass(2)->currentLevel, 4321U);

    ByteWriter limited;
    limited.u16(3);
    test::rateClassRecord(limited, 2, 1234);
    m_peer.injectSnac(kSnac_01_0A_RateChange, limited.bytes);
    EXPECT_EQ(m_rig.limiter.getRateClass(2)->currentLevel, 4321U);
}

// Each presence SNAC refreshes the panel even for a UIN outside the list, but prints nothing and
// adds no contact.
TEST_F(SnacDispatchTest, PresenceOfAnUnknownUinOnlyRefreshesThePanel) {
    m_rig.console.clear();
    m_peer.injectSnac(kSnac_03_0B_ContactArrived, screenName("999"));
    m_peer.injectSnac(kSnac_03_0C_ContactDeparted, screenName("999"));
    EXPECT_TRUE(m_rig.consoleTexts().empty());
    EXPECT_EQ(m_rig.console.panelRefreshes(), 2);
    EXPECT_FALSE(m_rig.contacts.containsUin("999"));
}

// The second arrival prints no line but still refreshes the panel, so three SNACs give three
// refreshes and two lines. Departure clears both online and in-chat.
TEST_F(SnacDispatchTest, PresenceOfAMember) {
    ASSERT_EQ(m_rig.contacts.add("777", "Alice"), AddResult::Added);
    ASSERT_TRUE(m_rig.contacts.setInChatByUin("777", true));
    m_rig.console.clear();

    m_peer.injectSnac(kSnac_03_0B_ContactArrived, screenName("777"));
    m_peer.injectSnac(kSnac_03_0B_ContactArrived, screenName("777")); // already online: no second line
    EXPECT_TRUE(m_rig.contacts.isOnline("777"));
    m_peer.injectSnac(kSnac_03_0C_ContactDeparted, screenName("777"));
    EXPECT_FALSE(m_rig.contacts.isOnline("777"));
    EXPECT_FALSE(m_rig.contacts.isInChat("777"));
    EXPECT_EQ(m_rig.consoleTexts(),
              (std::vector<std::string>{"Alice" + cp1251::fromUtf8(" в сети (on-line)"),
                                        "Alice" + cp1251::fromUtf8(" отключился (off-line)")}));
    EXPECT_EQ(m_rig.console.panelRefreshes(), 3);
}

// A length byte of 255 with only three bytes behind it, and an 11-digit name, must both be dropped
// by the arrival, missed-message and authorization handlers. Nothing is printed, the contact stays
// offline, and no reply goes out even with authorizeOnRequest on.
TEST_F(SnacDispatchTest, HostileScreenNamesAreNotActedOn) {
    ASSERT_EQ(m_rig.contacts.add("777", "Alice"), AddResult::Added);
    m_rig.settings.update([](Settings& s) { s.authorizeOnRequest = true; });
    m_rig.console.clear();
    // Length 255 with three bytes behind it, and a name longer than any UIN buffer holds.
    const Bytes overlong = ByteWriter{}.u8(255).raw("777").bytes;
    const Bytes tooLong = screenName("77777777777");
    for (const Bytes& name : {overlong, tooLong}) {
        m_peer.injectSnac(kSnac_03_0B_ContactArrived, name);
        m_peer.injectSnac(kSnac_04_0A_MissedMessages, ByteWriter{}.u16(1).raw(name).bytes);
        m_peer.injectSnac(kSnac_13_19_AuthorizationRequest, name);
    }
    EXPECT_TRUE(m_rig.consoleTexts().empty());
    EXPECT_FALSE(m_rig.contacts.isOnline("777"));
    m_peer.expectNothing();
}

// The name follows a 16-bit word; trailing data after it is accepted, and a UIN that is not in the
// list shows "(...)" in place of a nick.
TEST_F(SnacDispatchTest, MissedMessageNamesTheSender) {
    ASSERT_EQ(m_rig.contacts.add("777", "Alice"), AddResult::Added);
    m_rig.console.clear();
    m_peer.injectSnac(kSnac_04_0A_MissedMessages, ByteWriter{}.u16(1).raw(screenName("777")).u16(0).bytes);
    m_peer.injectSnac(kSnac_04_0A_MissedMessages, ByteWriter{}.u16(1).raw(screenName("888")).bytes);
    EXPECT_EQ(m_rig.consoleTexts(),
              (std::vector<std::string>{cp1251::fromUtf8("Вам не доставлено сообщение от: ") + "777 (Alice)",
                                        cp1251::fromUtf8("Вам не доставлено сообщение от: ") + "888 (...)"}));
}

// With the setting at its default no reply is sent. With it on, the reply repeats the screen name,
// adds a byte 1 and a zero word, uses the grant request id and prints one line.
TEST_F(SnacDispatchTest, AuthorizationRequestIsGrantedOnlyWhenSetSo) {
    m_peer.injectSnac(kSnac_13_19_AuthorizationRequest, screenName("777"));
    m_peer.expectNothing();

    m_rig.settings.update([](Settings& s) { s.authorizeOnRequest = true; });
    m_rig.console.clear();
    m_peer.injectSnac(kSnac_13_19_AuthorizationRequest, screenName("777"));
    EXPECT_EQ(m_peer.expectSnac(kSnac_13_1A_AuthorizationReply, kRequestId_13_1A_GrantOnRequest),
              ByteWriter{}.raw(screenName("777")).u8(1).u16(0).bytes);
    EXPECT_EQ(m_rig.consoleTexts(),
              std::vector<std::string>{cp1251::fromUtf8("Произведена авторизация по требованию")});
}

// Three chat members that are online plus the bot pace the sender at 2000 ms under slow speed. The
// chat line sent to 702 uses request id 0, which a later 04,01 error must match.
class UndeliverableMessageTest : public SnacDispatchTest {
  protected:
    void SetUp() override {
        SnacDispatchTest::SetUp();
        // Slow speed paces by the member count, which shows when the pace was recomputed.
        m_rig.settings.update([](Settings& s) { s.chatSpeedSlow = true; });
        for (const auto& [uin, nick] : {std::pair{"701", "A"}, {"702", "B"}, {"703", "C"}}) {
            ASSERT_EQ(m_rig.contacts.add(uin, nick), AddResult::Added);
            ASSERT_TRUE(m_rig.contacts.setInChatByUin(uin, true));
            m_rig.contacts.setOnline(uin, true);
        }
        m_rig.pacing.recomputePacing();
        ASSERT_EQ(m_rig.senderTimer.interval(), 2000U) << "4 members with the bot";
        // A chat line to 702 goes out with request id 0 and is remembered for tracing.
        m_rig.session.sendInstantMessage(std::string(test::kOwnUin), "702", "hi", false, true);
        m_peer.expectSnac(kSnac_04_06_SendMessage);
        m_rig.console.clear();
    }
};

// Code 4 under request id 0 takes 702 out of the chat and marks it offline. It refreshes the panel
// once, re-paces the sender to 1000 ms for the three members left and prints one line.
TEST_F(UndeliverableMessageTest, RecipientOfflineLeavesTheChat) {
    m_peer.injectSnac(kSnac_04_01_MessageError, ByteWriter{}.u16(4).bytes, 0);
    EXPECT_FALSE(m_rig.contacts.isInChat("702"));
    EXPECT_FALSE(m_rig.contacts.isOnline("702"));
    EXPECT_EQ(m_rig.console.panelRefreshes(), 1);
    EXPECT_EQ(m_rig.senderTimer.interval(), 1000U) << "paced for the 3 members left";
    EXPECT_EQ(m_rig.consoleTexts(),
              std::vector<std::string>{"702 (B" + cp1251::fromUtf8(") удалён из чата. Причина: off-line")});
}

// An unknown request id, code 5, and code 4 with dropUnreachableFromChat off each leave 702 in the
// chat without a line or a refresh.
TEST_F(UndeliverableMessageTest, ForgottenRequestIdOrOtherCodeChangesNothing) {
    m_peer.injectSnac(kSnac_04_01_MessageError, ByteWriter{}.u16(4).bytes, 31);
    m_peer.injectSnac(kSnac_04_01_MessageError, ByteWriter{}.u16(5).bytes, 0);
    m_rig.settings.update([](Settings& s) { s.dropUnreachableFromChat = false; });
    m_peer.injectSnac(kSnac_04_01_MessageError, ByteWriter{}.u16(4).bytes, 0);
    EXPECT_TRUE(m_rig.contacts.isInChat("702"));
    EXPECT_TRUE(m_rig.consoleTexts().empty());
    EXPECT_EQ(m_rig.console.panelRefreshes(), 0);
}

// The incoming message is delivered to the chat engine once, with the sender's UIN and the text as
// sent.
TEST_F(SnacDispatchTest, IncomingMessageReachesTheChatEngine) {
    const Bytes snac = test::incomingSnac(
        kDirectCookie, 1, "777", 2,
        ByteWriter{}.raw(test::userInfoTlvs()).raw(test::messageDataTlv(asBytes("hello"))).bytes);
    m_peer.inject(2, snac);
    const auto lines = m_rig.engine.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"777", "hello"}));
}

// Codes 1 to 24 each map to a fixed text; 0 and every code above 24 give an empty string, which
// callers use to print no text line.
TEST(SnacErrorTextTest, CoversCodesOneToTwentyFour) {
    const std::pair<std::uint16_t, std::string_view> table[] = {
        {1, "Global error: Invalid SNAC header."},
        {2, "Server rate limit exceeded"},
        {3, "Client rate limit exceeded"},
        {4, "Recipient is not logged in"},
        {5, "Requested service unavailable"},
        {6, "Requested service not defined"},
        {7, "You sent obsolete SNAC"},
        {8, "Not supported by server"},
        {9, "Not supported by client"},
        {10, "Refused by client"},
        {11, "Reply too big"},
        {12, "Responses lost"},
        {13, "Request denied"},
        {14, "Incorrect SNAC format"},
        {15, "Insufficient rights"},
        {16, "In local permit/deny (recipient blocked)"},
        {17, "Sender too evil"},
        {18, "Receiver too evil"},
        {19, "User temporarily unavailable"},
        {20, "No match"},
        {21, "List overflow"},
        {22, "Request ambiguous"},
        {23, "Server queue full"},
        {24, "Not while on AOL"},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ(snacErrorText(code), text) << code;
    for (const std::uint16_t code : {0, 25, 0x100, 0xFFFF})
        EXPECT_TRUE(snacErrorText(code).empty()) << code;
}

} // namespace
} // namespace velmora
