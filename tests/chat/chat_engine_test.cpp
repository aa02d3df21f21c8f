// SPDX-License-Identifier: GPL-3.0-or-later
// Membership, relay, the stranger's reply and the gates of the bot-off mode.
#include "chat_engine_rig.h"

#include "chat/commands/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// The greeting's second part: the nick the sender entered under, then the exit and help commands.
// It follows the hello text after a "\r\n", or stands alone when the hello text is empty.
const std::string kGreetingTail = cp("Вы зашли в чат под ником: Вася\r\n/out - для выхода из чата\r\n"
                                     "/? - доступные команды чата");
// The hello text that default settings produce. Tests that never set botHelloText still expect it
// at the head of the greeting.
const std::string kHello = cp("Добро пожаловать в ICQ чат.");
// The whole reply a stranger gets under default settings: the info line, the program line, then
// the login help naming the enter command. The test of the stranger's plain text shows which
// settings drop which part.
const std::string kBotInfo = cp("На этом UIN действует ICQ чат.\r\n"
                                "Чат управляется программой Velmora v0.2.5\r\n"
                                "Для входа отправьте сообщение:\r\n"
                                "/in ваш_ник\r\n"
                                "либо, если вы уже зарегистрированы:\r\n"
                                "/in");

// cutWords yields at most three words. Missing words are empty strings and words past the third
// are dropped; only CR and LF at a word's end are cut away.
TEST(CommandWords, CutAtRunsOfSpacesWithLineEndsStripped) {
    struct Case {
        const char* text;
        CommandWords words;
    };
    // Text that is empty or only spaces gives a value-initialised CommandWords, not three empty
    // strings.
    const std::vector<Case> cases = {
        {"", {}},
        {"    ", {}},
        {"/in", {"/in", "", ""}},
        {"   /in   Vasya   ", {"/in", "Vasya", ""}},
        {"/in Vasya Petya Kolya", {"/in", "Vasya", "Petya"}},
        {"/in Vasya\r\n", {"/in", "Vasya", ""}},
        {"/in\r\n\n\r", {"/in", "", ""}},
        // Only the end of a word is stripped, and only spaces separate words.
        {"/in Va\r\nsya", {"/in", "Va\r\nsya", ""}},
        {"/in\tVasya", {"/in\tVasya", "", ""}},
        // A word of line ends alone still takes its place.
        {"/add \r\n 555", {"/add", "", "555"}},
    };
    // The text is quoted in the failure message so that cases differing only in blanks or line
    // ends can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(cutWords(c.text), c.words) << '"' << c.text << '"';
}

// --- who is heard at all ---

TEST_F(ChatEngineTest, BannedSenderIsIgnoredCompletely) {
    set([](Settings& s) { s.autoAuthorizeNewContacts = true; });
    member("111", "Вася");
    // A banned member: the checks below show that being listed and in the chat earlier gives it
    // nothing once the ban is set.
    ASSERT_TRUE(contacts.setBannedByUin("111", true));
    // Every line is consumed, including /in, /login and the empty text, so none of them reaches
    // the relay either.
    for (const char* text : {"/in Петя", "/in", "/chat", "/login tulpen", "привет", ""}) {
        EXPECT_TRUE(line("111", text)) << text;
    }
    EXPECT_TRUE(session.sent().empty());
    EXPECT_TRUE(session.grants().empty());
    EXPECT_TRUE(session.serverListAdds().empty());
    // Nothing changed: /in Петя did not rename it, it is out of the chat, and /login did not make
    // it an admin.
    EXPECT_EQ(contacts.nickOf("111"), cp("Вася"));
    EXPECT_FALSE(contacts.isInChat("111"));
    EXPECT_FALSE(contacts.isAdmin("111"));
}

TEST_F(ChatEngineTest, UnknownSenderIsAuthorizedWhenAskedAndAlwaysOfferedToTheServerList) {
    set([](Settings& s) {
        s.autoAuthorizeNewContacts = true;
        s.saveSystemHistory = true;
    });
    // 111 is already listed, so only the unknown 222 is authorized automatically, while both are
    // offered to the server list.
    listed("111", "Вася");
    EXPECT_TRUE(line("222", "hello"));
    EXPECT_TRUE(line("111", "hello"));
    EXPECT_EQ(session.grants(), std::vector<std::string>{"222"});
    // Exactly one console line, the authorization notice. It is marked for history because
    // saveSystemHistory is on.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].text, cp("Произведена автоматическая авторизация"));
    EXPECT_TRUE(console.lines()[0].toHistory);
    // The session decides whether a UIN goes to the server list; the engine always offers it.
    EXPECT_EQ(session.serverListAdds(), (std::vector<std::string>{"222", "111"}));

    set([](Settings& s) { s.autoAuthorizeNewContacts = false; });
    // With the switch off, the new stranger 333 is not granted, so the grant count stays at one.
    EXPECT_TRUE(line("333", "hello"));
    EXPECT_EQ(session.grants().size(), 1u);
}

// --- entering the chat ---

TEST_F(ChatEngineTest, InRegistersTheNickWhateverTheSpacingAndIgnoresTheSecondArgument) {
    // Extra spaces around the words and a second argument both leave the nick as Вася.
    for (const char* text : {"   /in   Вася   ", "/in Вася Петя"}) {
        SCOPED_TRACE(text);
        // Removing 222 each round makes the second text a fresh registration, not a re-entry or a
        // nick change.
        contacts.removeByUin("222");
        console.clear();
        // console.clear must also reset the refresh count, since both rounds expect {1}: pacing
        // recomputed once, after exactly one panel refresh.
        pacingAfterRefreshes.clear();
        expectReplies("222", text, {kHello + "\r\n" + kGreetingTail});
        EXPECT_EQ(contacts.nickOf("222"), cp("Вася"));
        EXPECT_TRUE(contacts.isInChat("222"));
        EXPECT_FALSE(contacts.containsNick(cp("Петя")));
        // The member panel is refreshed before the pace is recomputed.
        EXPECT_EQ(pacingAfterRefreshes, std::vector<int>{1});
    }
    // The new contact is stored.
    EXPECT_NE(dir.read("AccList.ini").find("222"), std::string::npos);
}

TEST_F(ChatEngineTest, GreetingFollowsTheHelloTextAndItsSwitch) {
    struct Case {
        const char* what;
        bool appendNickAndCommands;
        std::string hello;
        std::vector<std::string> replies;
    };
    // Each part of the greeting has its own switch. With both off, /in is still consumed and the
    // sender enters, but no reply is sent.
    const std::vector<Case> cases = {
        {"hello and nick", true, kHello, {kHello + "\r\n" + kGreetingTail}},
        {"nick only", true, "", {kGreetingTail}},
        {"hello only", false, kHello, {kHello}},
        {"nothing", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set([&](Settings& s) {
            s.appendNickAndCommands = c.appendNickAndCommands;
            s.botHelloText = c.hello;
        });
        // Takes 222 out of the chat so each round enters again. On the first round 222 is not
        // listed yet, which the second operand accepts.
        ASSERT_TRUE(contacts.setInChatByUin("222", false) || !contacts.containsUin("222"));
        console.clear();
        expectReplies("222", "/in Вася", c.replies);
        EXPECT_TRUE(contacts.isInChat("222"));
        // One panel refresh per entry, counted from the console.clear above.
        EXPECT_EQ(console.panelRefreshes(), 1);
    }
}

TEST_F(ChatEngineTest, InWithoutNickReentersAKnownContactAndShowsUsageToAStranger) {
    listed("111", "Вася");
    // /in without a nick lets a listed contact enter under its stored nick.
    expectReplies("111", "/in", {kHello + "\r\n" + kGreetingTail});
    EXPECT_TRUE(contacts.isInChat("111"));

    console.clear();
    // An unknown sender gets the usage line instead; it is not added, and the panel is not
    // refreshed.
    expectReplies("222", "/in", {cp("Использование: /in ник")});
    EXPECT_FALSE(contacts.containsUin("222"));
    EXPECT_EQ(console.panelRefreshes(), 0);
}

TEST_F(ChatEngineTest, StrangerListedByTheServerListStepEntersUnderItsGeneratedNick) {
    // Makes the recording session list a new contact during the server-list step. /in without a
    // nick then finds 222 known under the nick USER1 and greets it with that nick.
    session.listNewContactsOnServer(true);
    expectReplies("222", "/in",
                  {kHello + cp("\r\nВы зашли в чат под ником: USER1\r\n/out - для выхода из чата\r\n"
                               "/? - доступные команды чата")});
    EXPECT_TRUE(contacts.isInChat("222"));
}

TEST_F(ChatEngineTest, NickOfAnotherUinIsRefusedAndOwnNickReenters) {
    listed("111", "Вася");
    // Also when only the stored form (one line, no blanks at the ends) equals the other nick.
    for (const char* text : {"/in Вася", "/in Вася\t", "/in Вася\r\n"}) {
        SCOPED_TRACE(text);
        // The tab and the line end are trimmed before comparing, so all three texts collide with
        // 111's nick and 222 is never added.
        expectReplies("222", text, {cp("Такой ник уже зарегистрирован.\r\nПопробуйте другой.")});
        EXPECT_FALSE(contacts.containsUin("222"));
    }

    // The nick's owner may use it again; that counts as re-entry, not a clash.
    expectReplies("111", "/in Вася", {kHello + "\r\n" + kGreetingTail});
    EXPECT_TRUE(contacts.isInChat("111"));
}

TEST_F(ChatEngineTest, MemberChangesItsNickAndIsGreetedAgain) {
    member("111", "Петя");
    // A member's /in with a new nick renames it and greets it again; the old nick is then free.
    expectReplies("111", "/in Вася", {kHello + "\r\n" + kGreetingTail});
    EXPECT_EQ(contacts.nickOf("111"), cp("Вася"));
    EXPECT_FALSE(contacts.containsNick(cp("Петя")));
}

TEST_F(ChatEngineTest, SenderTheListRefusesIsNotGreetedAsAMember) {
    // A screen name with letters cannot be listed, so it cannot enter either.
    expectReplies("someone", "/in Вася", {});
    EXPECT_FALSE(contacts.containsUin("someone"));
    EXPECT_EQ(console.panelRefreshes(), 0);
}

// --- plain text and names ---

TEST_F(ChatEngineTest, CommandNamesAreCaseSensitiveAndPseudoCommandsFollowTheirSwitch) {
    member("111", "Петя");
    struct Case {
        const char* what;
        bool relayPseudoCommands;
        const char* sender;
        bool consumed;
        std::vector<std::string> replies;
    };
    // "/IN" does not match "/in". A member's line is handed back only if relayPseudoCommands is
    // on, a stranger then gets the bot info, and with the switch off both are dropped.
    const std::vector<Case> cases = {
        {"relayed from a member", true, "111", false, {}},
        {"stranger gets the bot info", true, "222", true, {kBotInfo}},
        {"dropped from a member", false, "111", true, {}},
        {"dropped from a stranger", false, "222", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set([&](Settings& s) { s.relayPseudoCommands = c.relayPseudoCommands; });
        session.clear();
        EXPECT_EQ(line(c.sender, "/IN Вася"), c.consumed);
        EXPECT_EQ(repliesTo(c.sender), c.replies);
        // In no case does the wrong-case command register the nick.
        EXPECT_FALSE(contacts.containsNick(cp("Вася")));
    }
}

TEST_F(ChatEngineTest, StrangersPlainTextGetsTheBotInfoBuiltFromItsTexts) {
    struct Case {
        const char* what;
        std::string info;
        bool appendLoginHelp;
        std::string reply;
    };
    // The reply is built from botInfoText, the program line and, if appendLoginHelp is on, the
    // four login help lines. Removing a part removes its line and its separator.
    const std::vector<Case> cases = {
        {"info and login help", cp("На этом UIN действует ICQ чат."), true, kBotInfo},
        {"five lines without info", "", true,
         cp("Чат управляется программой Velmora v0.2.5\r\nДля входа отправьте сообщение:\r\n/in ваш_ник\r\n"
            "либо, если вы уже зарегистрированы:\r\n/in")},
        {"footer only", "", false, cp("Чат управляется программой Velmora v0.2.5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set([&](Settings& s) {
            s.botInfoText = c.info;
            s.appendLoginHelp = c.appendLoginHelp;
        });
        // Empty and blank texts from a stranger get the same reply as real text.
        for (const char* text : {"привет", "", "   "})
            expectReplies("222", text, {c.reply});
    }
    // Bot off: a stranger's text is handed back, and the relay ignores non-members.
    set([](Settings& s) { s.botEnabled = false; });
    session.clear();
    // Returning false hands the line back. relayToChat would send nothing for a non-member, so
    // nothing is sent.
    EXPECT_FALSE(line("222", "привет"));
    EXPECT_TRUE(session.sent().empty());
}

TEST_F(ChatEngineTest, RenamedEnterCommandShowsInHelpAndUsageAndTheOldNameIsPlainText) {
    // Command id 1 is the enter command here. Its new name replaces /in in the login help and in
    // the usage line.
    renameCommand(1, cp("/вход"));
    const std::string info =
        cp("На этом UIN действует ICQ чат.\r\nЧат управляется программой Velmora v0.2.5\r\n"
           "Для входа отправьте сообщение:\r\n/вход ваш_ник\r\n"
           "либо, если вы уже зарегистрированы:\r\n/вход");
    // The old name is now only text from a stranger, so it gets the bot info and registers
    // nothing.
    expectReplies("222", "/in Вася", {info});
    EXPECT_FALSE(contacts.containsUin("222"));
    expectReplies("222", "/вход", {cp("Использование: /вход ник")});
}

TEST_F(ChatEngineTest, MembersPlainTextIsHandedBackForRelaying) {
    member("111", "Вася");
    // Members' text, even empty or blank, is not consumed; relaying it is left to the caller.
    for (const char* text : {"привет всем", "", "   "}) {
        EXPECT_FALSE(line("111", text)) << text;
    }
    EXPECT_TRUE(session.sent().empty());
}

// --- the gates ---

TEST_F(ChatEngineTest, BotOffTurnsOrdinaryCommandsIntoChatLinesOrDropsThem) {
    member("111", "Вася");
    listed("222", "Петя");
    set([](Settings& s) { s.botEnabled = false; });
    for (const bool relay : {true, false}) {
        SCOPED_TRACE(relay);
        set([&](Settings& s) { s.relayCommandsWhenBotOff = relay; });
        session.clear();
        // With the bot off, ordinary commands are handed back as chat lines when
        // relayCommandsWhenBotOff is on and silently consumed when it is off. No reply is sent
        // either way, and /in does not make 222 enter.
        EXPECT_EQ(line("111", "/chat"), !relay);
        EXPECT_EQ(line("222", "/in"), !relay);
        EXPECT_EQ(line("111", "/?"), !relay);
        EXPECT_TRUE(session.sent().empty());
        EXPECT_FALSE(contacts.isInChat("222"));
    }
    // /login stays open to everyone.
    expectReplies("222", "/login tulpen", {cp("Вы зашли как админ. Для вывода списка команд /?")});
}

TEST_F(ChatEngineTest, BotOffIdlesModeratorsUnlessAllowedButNeverAdministrators) {
    moderator("111", "Вася");
    admin("222", "Петя");
    set([](Settings& s) { s.botEnabled = false; });
    const std::string botOff = cp("У Вас недостаточно прав для выполнения команды (бот чата отключен).");
    // The nick form of the member list, with the bot's own entry sorted after the Cyrillic nicks.
    const std::string members = cp("*****Список присутствующих в чате*****\r\nВася\r\nПетя\r\nBot");

    // With the bot off, a moderator's commands get the bot-off refusal, plain text is still handed
    // back, and /login is answered normally.
    expectReplies("111", "/chat", {botOff});
    expectReplies("111", "/?", {botOff});
    EXPECT_FALSE(line("111", "просто текст"));
    expectReplies("111", "/login x", {cp("Неправильный пароль.")});

    set([](Settings& s) { s.notifyAdminOfCommands = false; });
    // The refusal depends on notifyAdminOfCommands: with it off, the command is consumed without
    // any reply.
    expectReplies("111", "/chat", {});

    set([](Settings& s) { s.moderateWhenBotOff = true; });
    // moderateWhenBotOff lets the moderator run the command. It sees nicks, since command 3 has no
    // moderator right yet.
    expectReplies("111", "/chat", {members});

    set([](Settings& s) { s.moderateWhenBotOff = false; });
    // An administrator is never idled by bot-off and sees the UIN form of the list.
    expectReplies("222", "/chat",
                  {cp("*****Список присутствующих в чате*****\r\n111 - Вася\r\n222 - Петя\r\n100 - Bot")});
}

// --- leaving and listing ---

TEST_F(ChatEngineTest, OutTakesAMemberOutAndTellsItWhileExitsAreNotified) {
    member("111", "Вася");
    member("222", "Петя");
    // Each change of membership refreshes the panel and then recomputes pacing, once per /out.
    expectReplies("111", "/out", {cp("Вы вышли из чата.")});
    EXPECT_FALSE(contacts.isInChat("111"));
    EXPECT_EQ(pacingAfterRefreshes, std::vector<int>{1});

    set([](Settings& s) { s.notifyExit = false; });
    // With notifyExit off, the member still leaves but gets no reply.
    expectReplies("222", "/out", {});
    EXPECT_FALSE(contacts.isInChat("222"));

    // Not a member any more: nothing happens.
    expectReplies("222", "/out", {});
    // The repeated /out of a non-member recomputes nothing. The second entry, 2, counts refreshes
    // since the start, because the console was never cleared.
    EXPECT_EQ(pacingAfterRefreshes, (std::vector<int>{1, 2}));
}

TEST_F(ChatEngineTest, MemberListShowsNicksOrUinsByTheAskersRole) {
    member("111", "Петя");
    member("222", "Вася");
    listed("333", "Аня"); // listed, not in the chat
    moderator("444", "Zed");
    admin("555", "Оля");
    // Sorted by the first letter, Cyrillic before Latin; Аня is no member.
    const std::string header = cp("*****Список присутствующих в чате*****");
    const std::string nicks = header + cp("\r\nВася\r\nОля\r\nПетя\r\nBot\r\nZed");
    const std::string uins =
        header + cp("\r\n222 - Вася\r\n555 - Оля\r\n111 - Петя\r\n100 - Bot\r\n444 - Zed");

    // Plain members and moderators without the command's right get nicks only; an admin gets "UIN
    // - nick" lines.
    expectReplies("111", "/chat", {nicks});
    expectReplies("555", "/chat", {uins});
    expectReplies("444", "/chat", {nicks});
    // Command 3 is the member list. Giving it the moderator right switches moderators to the UIN
    // form.
    grantModeratorRight(3);
    expectReplies("444", "/chat", {uins});
    // A listed non-member and an unknown UIN get no reply.
    expectReplies("333", "/chat", {});
    expectReplies("999", "/chat", {});
}

// --- relay ---

TEST_F(ChatEngineTest, RelayReachesEveryOtherMemberButNeverTheSenderOrTheBot) {
    member("111", "Вася");
    member("222", "Петя");
    listed("333", "Аня");
    member("444", "Оля");

    // SentMessage holds sender, recipient, text, direct and relayed. Relayed lines go only to
    // members in the chat, skipping the sender, the listed-only 333 and the bot's UIN 100, which
    // is itself a member.
    engine.relayToChat("111", "line");
    EXPECT_EQ(session.sent(), (std::vector<SentMessage>{{"111", "222", "line", false, true},
                                                        {"111", "444", "line", false, true}}));

    session.clear();
    // A sender that is not in the chat, listed or not, relays to nobody.
    engine.relayToChat("333", "line"); // no member
    engine.relayToChat("999", "line"); // not listed
    EXPECT_TRUE(session.sent().empty());

    // The operator writes under the bot's own UIN.
    engine.relayToChat(kBotUin, "line");
    // From the bot's own UIN, every other member receives the line.
    EXPECT_EQ(session.sent(), (std::vector<SentMessage>{{kBotUin, "111", "line", false, true},
                                                        {kBotUin, "222", "line", false, true},
                                                        {kBotUin, "444", "line", false, true}}));
}

} // namespace
} // namespace velmora::test
