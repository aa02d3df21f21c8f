// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/incoming_message_handler.h"

#include "common/cp1251.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/fake_packet_sink.h"
#include "oscar/messages/incoming_snac.h"
#include "oscar/messages/message_sender.h"
#include "oscar/messages/wire_cookies.h"
#include "oscar/packet_builder.h"
#include "oscar/session_ports.h"
#include "oscar/session_state.h"
#include "support/fake_console.h"
#include "support/manual_clock.h"
#include "support/still_session_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::asBytes;
using test::Bytes;
using Strings = std::vector<std::string>;

// Expected console lines are compared as CP1251 bytes, so the Russian literals written in UTF-8 in
// this file are converted first.
std::string ru(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

/// Records the lines handed to the chat engine; consumes them when told to.
class FakeChatEngine : public ChatEnginePort {
  public:
    // The return value is the switch under test. true tells the handler the engine took the line,
    // and the handler then relays nothing (see the /list step of
    // RelayLineFollowsTimestampSettingAndNameFallsBackToUin).
    bool handleIncomingMessage(const std::string& senderUin, const std::string& text) override {
        handled.emplace_back(senderUin, text);
        return consumes;
    }
    // Records the finished chat line, with name and optional stamp, that the handler asks the
    // engine to pass on.
    void relayToChat(const std::string& senderUin, const std::string& line) override {
        relayed.emplace_back(senderUin, line);
    }

    bool consumes = false;
    std::vector<std::pair<std::string, std::string>> handled;
    std::vector<std::pair<std::string, std::string>> relayed;
};

// Members are constructed in declaration order and m_handler holds references to most of them, so
// it must stay last. Moving a dependency below it would hand the handler an unconstructed object.
class IncomingMessageHandlerTest : public ::testing::Test {
  protected:
    IncomingMessageHandlerTest() {
        // Ann is the name that replaces UIN 111 in every expected line below; other UINs have no
        // contact and show as bare numbers.
        EXPECT_EQ(m_contacts.add("111", "Ann"), AddResult::Added);
        m_relay.relayEnabled = true; // as after the server families SNAC
        // Every stamped line in these tests therefore begins with "[09:05:07]".
        m_clock.setLocalTime({9, 5, 7});
    }

    // Changes go through the store the handler holds, so they apply from the next receive on.
    void setOptions(const std::function<void(Settings&)>& change) { m_settings.update(change); }
    void receive(const Bytes& snac) { m_handler.handle(snac); }
    // Returns a snapshot, so it is called again after each receive rather than kept.
    std::vector<test::FakeConsole::Line> lines() const { return m_console.lines(); }

    test::TempDir m_dir;
    RelayState m_relay;
    test::StillSessionWindow m_window;
    const SessionState m_online{m_window, SessionStage::Online};
    SettingsStore m_settings;
    ContactList m_contacts{m_dir.file("AccList.ini")};
    test::FakeConsole m_console;
    test::ManualClock m_clock;
    FakeChatEngine m_engine;
    test::FakePacketSink m_sink;
    PacketBuilder m_builder{m_sink, 20ms};
    MessageSender m_sender{m_builder, m_online, m_contacts, nullptr};
    Strings m_addedToServer;
    // The callback only records the UINs the handler asks to add to the server list;
    // TypedMessagesWriteTheirLines expects exactly one.
    IncomingMessageHandler m_handler{
        m_relay, m_settings, m_contacts, m_console,
        m_clock, m_engine,   m_sender,   [this](const std::string& uin) { m_addedToServer.push_back(uin); }};
};

// Six UCS-2 units, each U+04xx, map one to one onto the six CP1251 bytes on the next line. For
// example 0x041F becomes 0x1F + 0xB0 = 0xCF.
TEST_F(IncomingMessageHandlerTest, Ucs2LineReachesEngineAndDeclinedLineIsRelayed) {
    const Bytes greeting{0x04, 0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, 0x32, 0x04, 0x35, 0x04, 0x42};
    receive(test::plainTextSnac("111", greeting, kCharsetUcs2));

    const std::string cp1251Greeting = "\xCF\xF0\xE8\xE2\xE5\xF2";
    ASSERT_EQ(m_engine.handled.size(), 1U);
    EXPECT_EQ(m_engine.handled[0], std::pair(std::string("111"), cp1251Greeting));
    ASSERT_EQ(lines().size(), 1U);
    // A chat line is the stamp, the contact's name, a colon and the converted text.
    EXPECT_EQ(lines()[0].text, "[09:05:07] Ann: " + cp1251Greeting);
    EXPECT_TRUE(lines()[0].toHistory); // a chat line, saveChatHistory is on
    ASSERT_EQ(m_engine.relayed.size(), 1U);
    // The relayed line equals the console line here because timestamps are left at their default.
    // Only a declined line (consumes false) reaches relayToChat.
    EXPECT_EQ(m_engine.relayed[0], std::pair(std::string("111"), "[09:05:07] Ann: " + cp1251Greeting));
}

// Turning showTimestamps off changes only the relayed line. Sender 555 has no contact, so its UIN
// is printed as the name.
TEST_F(IncomingMessageHandlerTest, RelayLineFollowsTimestampSettingAndNameFallsBackToUin) {
    setOptions([](Settings& s) {
        s.showTimestamps = false;
        s.saveChatHistory = false;
    });
    receive(test::plainTextSnac("555", asBytes("hello")));
    ASSERT_EQ(m_engine.relayed.size(), 1U);
    EXPECT_EQ(m_engine.relayed[0].second, "555: hello");
    ASSERT_EQ(lines().size(), 1U);
    EXPECT_EQ(lines()[0].text, "[09:05:07] 555: hello"); // the console keeps its stamp
    EXPECT_FALSE(lines()[0].toHistory);

    // From here the engine consumes lines: handled still grows, relayed must not.
    m_engine.consumes = true;
    receive(test::plainTextSnac("111", asBytes("/list")));
    EXPECT_EQ(m_engine.handled.size(), 2U);
    EXPECT_EQ(m_engine.relayed.size(), 1U); // consumed lines are not relayed
}

// A message carrying the relay cookie is printed exactly as received, with no new stamp or name.
// It is neither handed to the engine nor relayed.
TEST_F(IncomingMessageHandlerTest, RelayCookieLineIsShownBareAndGoesNoFurther) {
    receive(test::plainTextSnac("111", asBytes("[09:00:00] Bob: hi"), 0, test::kRelayCookieOnWire));
    EXPECT_TRUE(m_engine.handled.empty());
    EXPECT_TRUE(m_engine.relayed.empty());
    ASSERT_EQ(lines().size(), 1U);
    EXPECT_EQ(lines()[0].text, "[09:00:00] Bob: hi");
    EXPECT_TRUE(m_relay.relayEnabled); // only that message was held back

    // A following message without the cookie is treated normally again, so the hold-back applied
    // to one message only.
    receive(test::plainTextSnac("111", asBytes("next")));
    EXPECT_EQ(m_engine.handled.size(), 1U);
}

// Each input leaves the handler by a different early path. Twelve zero bytes cannot be parsed. The
// banned sender is dropped because banned messages are hidden. Channel 2 is unsupported. Channel 4
// lacks TLV 5. The loop clears relayEnabled before each and expects it set again afterwards.
TEST_F(IncomingMessageHandlerTest, RelayEnabledAgainOnEveryPath) {
    const Bytes unreadable(12, 0);
    const Bytes banned = test::plainTextSnac("111", asBytes("x"), 0, test::kRelayCookieOnWire);
    const Bytes otherChannel = test::incomingSnac(test::kRelayCookieOnWire, 2, "111", 0, {});
    const Bytes typedNoTlv5 = test::incomingSnac(test::kRelayCookieOnWire, 4, "111", 0, {});
    // These two settings make the banned snac take the drop path rather than be shown.
    setOptions([](Settings& s) { s.showBannedMessages = false; });
    ASSERT_TRUE(m_contacts.setBannedByUin("111", true));
    for (const Bytes* snac : {&unreadable, &banned, &otherChannel, &typedNoTlv5}) {
        m_relay.relayEnabled = false;
        receive(*snac);
        EXPECT_TRUE(m_relay.relayEnabled);
    }
}

TEST_F(IncomingMessageHandlerTest, IncomingCommandsRoutedByShowAndSaveSettings) {
    struct Case {
        bool show;
        bool save;
        bool shown;              ///< on the console
        bool shownToHistory;     ///< its history flag
        std::string historyOnly; ///< written to the history without being shown
    };
    const std::string line = "[09:05:07] Ann: /help";
    // Command lines follow showIncomingCommands and saveCommandHistory. Hidden but saved goes to
    // history only, shown but unsaved is shown without its history flag, and both off leaves no
    // trace.
    const Case cases[] = {
        {false, false, false, false, ""},
        {false, true, false, false, line},
        {true, false, true, false, ""},
        {true, true, true, true, ""}, // an ordinary chat line: saveChatHistory decides
    };
    for (const auto& c : cases) {
        // The console and the engine record across calls, so each case starts from empty.
        m_console.clear();
        m_engine.handled.clear();
        setOptions([&](Settings& s) {
            s.showIncomingCommands = c.show;
            s.saveCommandHistory = c.save;
        });
        receive(test::plainTextSnac("111", asBytes("/help")));
        const auto shown = lines();
        SCOPED_TRACE(::testing::Message() << "show " << c.show << " save " << c.save);
        ASSERT_EQ(shown.size(), c.shown ? 1U : 0U);
        if (c.shown) {
            EXPECT_EQ(shown[0].text, line);
            EXPECT_EQ(shown[0].toHistory, c.shownToHistory);
        }
        // historyOnly lists lines written to history without being shown; it must hold the stamped
        // line only in the hidden-but-saved case.
        EXPECT_EQ(m_console.historyOnly(), c.historyOnly.empty() ? Strings{} : Strings{c.historyOnly});
        EXPECT_EQ(m_engine.handled.size(), 1U); // the engine gets it either way
    }
}

// A banned sender is still shown and handled while showBannedMessages keeps its default. Once it
// is off, the second message adds nothing and both counts stay at 1.
TEST_F(IncomingMessageHandlerTest, BannedSenderDroppedOnlyWhileBannedMessagesHidden) {
    ASSERT_TRUE(m_contacts.setBannedByUin("111", true));
    receive(test::plainTextSnac("111", asBytes("hi")));
    EXPECT_EQ(lines().size(), 1U);
    EXPECT_EQ(m_engine.handled.size(), 1U); // the engine has its own rules for banned senders

    setOptions([](Settings& s) { s.showBannedMessages = false; });
    receive(test::plainTextSnac("111", asBytes("hi")));
    EXPECT_EQ(lines().size(), 1U);
    EXPECT_EQ(m_engine.handled.size(), 1U);
}

// Two text fragments inside one TLV 2 give two separate engine calls, in wire order.
TEST_F(IncomingMessageHandlerTest, EveryTextFragmentIsItsOwnMessage) {
    const Bytes fragments = test::ByteWriter{}
                                .raw(test::textFragment(asBytes("one")))
                                .raw(test::textFragment(asBytes("two")))
                                .bytes;
    receive(test::incomingSnac(test::kClientCookie, 1, "111", 0, test::ByteWriter{}.tlv(2, fragments).bytes));
    ASSERT_EQ(m_engine.handled.size(), 2U);
    EXPECT_EQ(m_engine.handled[0].second, "one");
    EXPECT_EQ(m_engine.handled[1].second, "two");
}

// Each channel-4 type writes its own fixed lines naming the sender as "UIN (name)". For
// auto-messages the shown text is whatever follows the first six bytes, so "123456gone" gives
// "gone" and "12345" gives nothing. Types 0x02 and 0xED write no line.
TEST_F(IncomingMessageHandlerTest, TypedMessagesWriteTheirLines) {
    struct Case {
        std::uint8_t type;
        std::string text;
        Strings lines; ///< all chat lines
    };
    const std::string from = "111 (Ann)";
    const Case cases[] = {
        {0x04,
         "desc\xFEhttp://x",
         {ru("Сообщение от: ") + from, ru("Тип - URL. Текст сообщения: ") + "ttp://x"}},
        {0x06,
         "nick\xFE\xFE"
         "please",
         {ru("Запрос авторизации от: ") + from, ru("Текст запроса: ") + "please"}},
        {0x07, "", {ru("Пользователь отклонил Ваш запрос авторизации: ") + from}},
        {0x08, "", {ru("Вы авторизованы пользователем: ") + from}},
        {0x0C, "", {ru("Вас добавили: ") + from}},
        {0xE8,
         "123456gone",
         {ru("Автосообщение от: ") + from, ru("Состояние - отошёл. Текст сообщения: ") + "gone"}},
        {0xE9, "123456", {ru("Автосообщение от: ") + from, ru("Состояние - занят. Текст сообщения: ")}},
        {0xEA, "12345", {ru("Автосообщение от: ") + from, ru("Состояние - недоступен. Текст сообщения: ")}},
        {0xEB, "", {ru("Автосообщение от: ") + from, ru("Состояние - не беспокоить. Текст сообщения: ")}},
        {0xEC,
         "......x",
         {ru("Автосообщение от: ") + from, ru("Состояние - готов поболтать. Текст сообщения: ") + "x"}},
        {0x02, "chat request", {}},
        {0xED, "anything", {}},
    };
    // The console is cleared per case so each type's lines are compared alone; every line is a
    // chat line and goes to history.
    for (const auto& c : cases) {
        m_console.clear();
        receive(test::typedSnac("111", c.type, asBytes(c.text)));
        Strings got;
        for (const auto& l : lines()) {
            got.push_back(l.text);
            EXPECT_TRUE(l.toHistory) << l.text; // chat lines: saveChatHistory is on
        }
        EXPECT_EQ(got, c.lines) << "type " << int{c.type};
    }
    EXPECT_TRUE(m_engine.handled.empty());
    // Only type 0x08, authorized by the user, asks for the sender to be added on the server.
    EXPECT_EQ(m_addedToServer, Strings{"111"}); // type 8 only
    EXPECT_TRUE(m_sink.entries().empty());      // authorizeOnRequest is off
}

// Type 0x01 is routed like a channel-1 text: it goes to the engine and is shown as a stamped chat
// line.
TEST_F(IncomingMessageHandlerTest, TypedPlainMessageIsALineForTheChat) {
    receive(test::typedSnac("111", 0x01, Bytes{'h', 'e', 'y', 0}));
    ASSERT_EQ(m_engine.handled.size(), 1U);
    EXPECT_EQ(m_engine.handled[0].second, "hey"); // whole text, without its NUL
    ASSERT_EQ(lines().size(), 1U);
    EXPECT_EQ(lines()[0].text, "[09:05:07] Ann: hey");
}

// With authorizeOnRequest on, a type 0x06 request is answered at once with a 13,1A grant carrying
// request id 23 (0x17). The grant is sent to the sender 123456 and carries no reason text.
TEST_F(IncomingMessageHandlerTest, AuthorizationRequestGrantedWhenAuthorizingOnRequest) {
    setOptions([](Settings& s) { s.authorizeOnRequest = true; });
    receive(test::typedSnac("123456", 0x06, asBytes("x")));

    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].bytes,
              (Bytes{
                  0x2A, 0x02, 0x00, 0x00, 0x00, 0x14,                         // payload 20 bytes
                  0x00, 0x13, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x17, // 13,1A, id 23
                  0x06, '1',  '2',  '3',  '4',  '5',  '6',  0x01, 0x00, 0x00,
              }));
    // The two request lines come first, and the confirmation is the third line.
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_EQ(shown[2].text, ru("Произведена авторизация по требованию"));
    EXPECT_FALSE(shown[2].toHistory); // a system line: saveSystemHistory is off
}

// An unsupported channel writes two system lines; with saveSystemHistory on they go to history.
// The engine gets nothing.
TEST_F(IncomingMessageHandlerTest, OtherChannelWritesTwoSystemLines) {
    setOptions([](Settings& s) { s.saveSystemHistory = true; });
    receive(test::incomingSnac(test::kClientCookie, 2, "111", 0, {}));
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].text, ru("Невозможно обработать сообщение от:"));
    EXPECT_EQ(shown[1].text, "111 (Ann" + ru("), т.к. формат не поддерживается"));
    EXPECT_TRUE(shown[0].toHistory);
    EXPECT_TRUE(m_engine.handled.empty());
}

} // namespace
} // namespace velmora
