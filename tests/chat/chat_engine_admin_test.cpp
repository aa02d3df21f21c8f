// SPDX-License-Identifier: GPL-3.0-or-later
// Log-in, roles, switches, reports, member management and passwords.
#include "chat_engine_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// Expected replies go through cp, so they are compared byte for byte in the encoding the engine
// sends.
const std::string kAdminWelcome = cp("Вы зашли как админ. Для вывода списка команд /?");
const std::string kModeratorWelcome = cp("Вы зашли как модератор. Для вывода списка команд /?");
const std::string kWrongPassword = cp("Неправильный пароль.");
const std::string kNoRights = cp("У Вас недостаточно прав для выполнения команды.");

// Every test starts with both passwords set and "900" already logged in as administrator.
class ChatAdminTest : public ChatEngineTest {
  protected:
    void SetUp() override {
        ChatEngineTest::SetUp();
        set([](Settings& s) {
            s.adminPassword = "secret";
            s.moderatorPassword = "modpass";
        });
        admin("900", "Админ");
    }
    // Returns a copy of the settings, so the tests can read values after a command has changed
    // them.
    Settings current() const { return settings.snapshot(); }
};

// --- logging in and out ---

TEST_F(ChatAdminTest, LoginMatchesAPasswordByItsBeginningAdministratorFirst) {
    enum class Role { None, Admin, Moderator };
    struct Case {
        const char* text;
        std::string reply;
        Role role;
    };
    const std::vector<Case> cases = {
        {"/login", cp("Использование: /login пароль"), Role::None},
        {"/login secret", kAdminWelcome, Role::Admin},
        {"/login secret123", kAdminWelcome, Role::Admin}, // a longer word starting with it
        {"/login secre", kWrongPassword, Role::None},     // only the beginning of it
        {"/login Secret", kWrongPassword, Role::None},    // bytes compared exactly
        {"/login modpass", kModeratorWelcome, Role::Moderator},
        {"/login modpassword", kModeratorWelcome, Role::Moderator},
        {"/login x secret", kWrongPassword, Role::None}, // the second argument is not looked at
    };
    // Each case gets a new sender (201, 202, …), so a role or a failed attempt from one case
    // cannot affect the next.
    int uin = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string sender = std::to_string(++uin);
        member(sender, "n" + sender);
        expectReplies(sender, c.text, {c.reply});
        EXPECT_EQ(contacts.isAdmin(sender), c.role == Role::Admin);
        EXPECT_EQ(contacts.isModerator(sender), c.role == Role::Moderator);
        // Logging in keeps the member in the chat, whatever the outcome.
        EXPECT_TRUE(contacts.isInChat(sender));
    }
}

// With both passwords empty, even a word that would match the old passwords is refused. When both
// passwords are equal, the administrator check runs first and wins.
TEST_F(ChatAdminTest, EmptyPasswordsNeverMatchAndEqualOnesMakeAnAdministrator) {
    set([](Settings& s) {
        s.adminPassword.clear();
        s.moderatorPassword.clear();
    });
    member("111", "Вася");
    for (const char* text : {"/login x", "/login secret", "/login modpass"})
        expectReplies("111", text, {kWrongPassword});
    EXPECT_FALSE(contacts.isAdmin("111") || contacts.isModerator("111"));

    set([](Settings& s) { s.adminPassword = s.moderatorPassword = "same"; });
    expectReplies("111", "/login same", {kAdminWelcome});
    EXPECT_TRUE(contacts.isAdmin("111"));
}

// "Admin" is already taken, so the unlisted sender gets "Admin01". For a moderator login the plain
// "Moder" is still free, so no number is added.
TEST_F(ChatAdminTest, UnlistedSenderIsListedUnderTheFirstFreeLoginNick) {
    listed("111", "Admin");
    expectReplies("222", "/login secret", {kAdminWelcome});
    EXPECT_EQ(contacts.nickOf("222"), "Admin01");
    EXPECT_TRUE(contacts.isAdmin("222"));
    EXPECT_FALSE(contacts.isInChat("222"));  // logging in is no entry
    EXPECT_FALSE(dir.exists("AccList.ini")); // and the login stores nothing

    expectReplies("333", "/login modpass", {kModeratorWelcome});
    EXPECT_EQ(contacts.nickOf("333"), "Moder");
    // A listed sender keeps its nick.
    listed("444", "Вася");
    // Only a sender with no listing is given a generated nick.
    expectReplies("444", "/login secret", {kAdminWelcome});
    EXPECT_EQ(contacts.nickOf("444"), cp("Вася"));
}

// This fills "Admin" and "Admin01" through "Admin99", so the search has no free nick left.
TEST_F(ChatAdminTest, LoginNickSearchEndsAfterNinetyNineAndForSendersThatAreNoUin) {
    listed("1000", "Admin");
    for (int n = 1; n <= 99; ++n)
        listed(std::to_string(1000 + n), std::string("Admin") + (n < 10 ? "0" : "") + std::to_string(n));
    // An eighth character is never tried; the sender cannot hold a role without a contact,
    // so it is neither listed nor welcomed.
    expectReplies("222", "/login secret", {});
    // With no nick to give, no contact is made and no reply is sent. A sender id that is not a
    // number is turned away the same way.
    EXPECT_FALSE(contacts.containsUin("222"));
    EXPECT_FALSE(contacts.containsNick("Admin100"));
    expectReplies("someone", "/login modpass", {});
    EXPECT_FALSE(contacts.containsUin("someone"));
}

// With the limit set to 3, the third wrong guess still gets the normal refusal, but it also bans
// the sender and takes it out of the chat.
TEST_F(ChatAdminTest, ThirdWrongPasswordBansSilently) {
    contacts.setPasswordAttemptLimit(3);
    member("111", "Вася");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        expectReplies("111", "/login guess", {kWrongPassword});
    }
    EXPECT_TRUE(contacts.isBanned("111"));
    EXPECT_FALSE(contacts.isInChat("111"));
    // pacingAfterRefreshes records the panel refresh count at each repacing, so {1} means one
    // repacing, after the first refresh.
    EXPECT_EQ(pacingAfterRefreshes, std::vector<int>{1});
    // A banned sender is ignored completely, even with the right password.
    expectReplies("111", "/login secret", {});
    EXPECT_FALSE(contacts.isAdmin("111"));

    // Without the automatic ban the count bans nobody; an unlisted sender is never counted.
    set([](Settings& s) { s.autoBanPasswordGuessing = false; });
    member("222", "Петя");
    for (int attempt = 1; attempt <= 4; ++attempt)
        expectReplies("222", "/login guess", {kWrongPassword});
    EXPECT_FALSE(contacts.isBanned("222"));
    set([](Settings& s) { s.autoBanPasswordGuessing = true; });
    for (int attempt = 1; attempt <= 4; ++attempt)
        expectReplies("333", "/login guess", {kWrongPassword});
    EXPECT_FALSE(contacts.containsUin("333"));
}

// The administrator can always log out. A moderator's logout depends on moderatorMayAlwaysLogout
// or, once that is off, on the right granted below. An ordinary member gets no reply at all.
TEST_F(ChatAdminTest, LogoutByRoleAndRight) {
    const std::string left = cp("Вы вышли из управления чатом.");
    expectReplies("900", "/logout", {left});
    EXPECT_FALSE(contacts.isAdmin("900"));

    set([](Settings& s) { s.moderatorMayAlwaysLogout = false; });
    moderator("111", "Вася");
    expectReplies("111", "/logout", {kNoRights});
    EXPECT_TRUE(contacts.isModerator("111"));
    // After grantModeratorRight(5), the same /logout that was refused now works.
    grantModeratorRight(5);
    expectReplies("111", "/logout", {left});
    EXPECT_FALSE(contacts.isModerator("111"));

    member("222", "Петя");
    expectReplies("222", "/logout", {});
}

// --- moderator rights ---

TEST_F(ChatAdminTest, ModeratorWithoutTheRightIsRefusedOnlyWhileNotified) {
    // A moderator without the right gets the "no rights" reply only while admin notices are on.
    // With them off it gets silence, and the setting is still not changed.
    moderator("111", "Вася");
    set([](Settings& s) { s.saveChatHistory = false; });
    expectReplies("111", "/histon", {kNoRights});
    set([](Settings& s) { s.notifyAdminOfCommands = false; });
    expectReplies("111", "/histon", {});
    EXPECT_FALSE(current().saveChatHistory);

    set([](Settings& s) { s.notifyAdminOfCommands = true; });
    grantModeratorRight(6);
    expectReplies("111", "/histon", {cp("История сообщений сохраняется.")});
    EXPECT_TRUE(current().saveChatHistory);
}

// --- switches and the options report ---

TEST_F(ChatAdminTest, SwitchesSetTheirSettingAndConfirmByTheirRule) {
    // A pointer to a Settings member lets one table drive every switch and then check the field it
    // should have set.
    struct Case {
        const char* text;
        bool Settings::*field;
        bool value;
        const char* reply; // UTF-8; empty: none
    };
    const std::vector<Case> cases = {
        {"/histon", &Settings::saveChatHistory, true, "История сообщений сохраняется."},
        {"/histoff", &Settings::saveChatHistory, false, "История сообщений не сохраняется."},
        {"/syson", &Settings::saveSystemHistory, true, "История системных сообщений сохраняется."},
        {"/sysoff", &Settings::saveSystemHistory, false, "История системных сообщений не сохраняется."},
        {"/sayon", &Settings::notifyExit, true, "После команды /out пользователь уведомляется о выходе."},
        {"/sayoff", &Settings::notifyExit, false,
         "После команды /out пользователь не уведомляется о выходе."},
        {"/psevon", &Settings::relayPseudoCommands, true, "Включена рассылка псевдокоманд."},
        {"/psevoff", &Settings::relayPseudoCommands, false, "Отключена рассылка псевдокоманд."},
        {"/on", &Settings::botEnabled, true, "Бот чата включен."},
        {"/off", &Settings::botEnabled, false, "Бот чата отключен."},
    };
    // Every switch runs twice: once with notices on, expecting its confirmation, and once with
    // them off, expecting silence.
    for (const bool notify : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (notify ? " notified" : " quiet"));
            set([&](Settings& s) {
                s.notifyAdminOfCommands = notify;
                // The field is first set to the opposite value, so each check proves the command
                // changed it.
                s.*c.field = !c.value;
            });
            std::vector<std::string> replies;
            if (notify) replies.push_back(cp(c.reply));
            expectReplies("900", c.text, replies);
            EXPECT_EQ(current().*c.field, c.value);
        }
    }
    // An ordinary member switches nothing and hears nothing.
    set([](Settings& s) { s.botEnabled = true; });
    member("111", "Вася");
    expectReplies("111", "/off", {});
    EXPECT_TRUE(current().botEnabled);
}

// /admoff makes no reply, because it turns off the very notices that would carry one. /admon
// always confirms. /exton and /extoff leave all three speed flags untouched, for the administrator
// and for a member alike.
TEST_F(ChatAdminTest, AdmoffIsSilentAdmonAlwaysConfirmsExtremeSwitchesNothing) {
    expectReplies("900", "/admoff", {});
    EXPECT_FALSE(current().notifyAdminOfCommands);
    expectReplies("900", "/admon", {cp("Включено уведомление администратора о выполнении команды.")});
    EXPECT_TRUE(current().notifyAdminOfCommands);

    const Settings before = current();
    member("111", "Вася");
    for (const char* sender : {"900", "111"}) {
        expectReplies(sender, "/exton", {});
        expectReplies(sender, "/extoff", {});
    }
    const Settings after = current();
    EXPECT_EQ(after.chatSpeedSlow, before.chatSpeedSlow);
    EXPECT_EQ(after.chatSpeedMedium, before.chatSpeedMedium);
    EXPECT_EQ(after.chatSpeedFast, before.chatSpeedFast);
}

// The exit-notice replies quote the current name of the command at index 2, not a fixed "/out".
TEST_F(ChatAdminTest, SayonNamesTheRenamedExitCommand) {
    renameCommand(2, "/exit");
    expectReplies("900", "/sayon", {cp("После команды /exit пользователь уведомляется о выходе.")});
    expectReplies("900", "/sayoff", {cp("После команды /exit пользователь не уведомляется о выходе.")});
}

// Each line reads OK or NO from one setting. The extreme-mode line follows chatSpeedSlow. The
// report is sent even with notices off, and its lines are joined with CRLF.
TEST_F(ChatAdminTest, OptionsReportShowsEachSettingAsOkOrNo) {
    set([](Settings& s) {
        s.savePassword = false;
        s.reconnectOnLoss = true;
        s.saveChatHistory = true;
        s.saveSystemHistory = false;
        s.chatSpeedSlow = true;
        s.notifyExit = false;
        s.showBannedMessages = true;
        s.notifyAdminOfCommands = false; // the report goes out all the same
    });
    expectReplies("900", "/opt",
                  {cp("*****Опции чата*****\r\nСохранение пароля - NO\r\nПереподключение - OK\r\n"
                      "Сохранение истории чата - OK\r\nСохранение системных сообщений - NO\r\n"
                      "Экстримальный режим - OK\r\nРежим чат-бот - OK\r\nУведомление о выходе - NO\r\n"
                      "Сообщения от забаненных контактов - OK\r\nУведомление о выполнении команды - NO")});
}

// --- lists ---

TEST_F(ChatAdminTest, OnlineAndBanListsSeparateLinesWithLfAlone) {
    listed("111", "Вася");
    listed("222", "Петя");
    listed("333", "Оля");
    contacts.setOnline("111", true);
    contacts.setOnline("333", true);
    ASSERT_TRUE(contacts.setBannedByUin("222", true));
    ASSERT_TRUE(contacts.setBannedByUin("333", true));
    set([](Settings& s) { s.notifyAdminOfCommands = false; });
    expectReplies("900", "/online", {cp("*****Список контактов в сети*****\n111 - Вася\n333 - Оля")});
    expectReplies("900", "/banlist", {cp("*****Список забаненных*****\n222 - Петя\n333 - Оля")});
    // An ordinary member asking for either list gets no reply.
    member("444", "Аня");
    expectReplies("444", "/online", {});
    expectReplies("444", "/banlist", {});
}

// --- managing members ---

TEST_F(ChatAdminTest, MemberManagementRepliesAndEffects) {
    member("111", "Вася");
    listed("222", "Петя");
    // After each command, the table checks the reply and the in-chat and banned flags of one
    // chosen contact.
    struct Case {
        const char* text;
        const char* reply; // UTF-8
        const char* uin;   // the contact looked at afterwards
        bool inChat;
        bool banned;
    };
    // /add with a nick lists a contact that was not known before. /add refuses a banned contact as
    // "not found in the list". Banning also takes the contact out of the chat.
    const std::vector<Case> cases = {
        {"/add", "Использование: /add UIN\r\nили: /add UIN ник", "222", false, false},
        {"/add 222", "Контакт добавлен в чат: 222 - Петя", "222", true, false},
        {"/add 333 Оля", "Контакт добавлен в чат: 333 - Оля", "333", true, false},
        {"/add 999", "Контакт не найден в списке: 999", "999", false, false},
        {"/sub", "Использование: /sub UIN", "222", true, false},
        {"/sub 222", "Контакт удален из чата: 222 - Петя", "222", false, false},
        {"/sub 999", "Контакт не найден: 999", "999", false, false},
        {"/ban", "Использование: /ban UIN", "111", true, false},
        {"/ban 111", "Контакт забанен: 111 - Вася", "111", false, true},
        {"/add 111", "Контакт не найден в списке: 111", "111", false, true},
        {"/ban 999", "Контакт не найден: 999", "999", false, false},
        {"/unban", "Использование: /unban UIN", "111", false, true},
        {"/unban 111", "Контакт разбанен: 111 - Вася", "111", false, false},
        {"/unban 999", "Контакт не найден: 999", "999", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectReplies("900", c.text, {cp(c.reply)});
        EXPECT_EQ(contacts.isInChat(c.uin), c.inChat);
        EXPECT_EQ(contacts.isBanned(c.uin), c.banned);
    }
    // Contacts added here are never written to AccList.ini.
    EXPECT_FALSE(dir.exists("AccList.ini")); // /add with a nick lists in memory only

    set([](Settings& s) { s.notifyAdminOfCommands = false; });
    expectReplies("900", "/add 111", {});
    EXPECT_TRUE(contacts.isInChat("111"));
    expectReplies("900", "/sub", {cp("Использование: /sub UIN")}); // usage is no notice
}

// Unbanning "111", who was in the chat, also takes it out of the chat.
TEST_F(ChatAdminTest, UnbanningAMemberTakesItOutOfTheChatAndRepacesAfterThePanel) {
    member("111", "Вася");
    const int refreshesBefore = console.panelRefreshes();
    expectReplies("900", "/unban 111", {cp("Контакт разбанен: 111 - Вася")});
    EXPECT_FALSE(contacts.isInChat("111"));
    EXPECT_EQ(console.panelRefreshes(), refreshesBefore + 1);
    ASSERT_FALSE(pacingAfterRefreshes.empty());
    // The panel refresh comes first and the repacing after it, so the last recorded pacing matches
    // the new refresh count.
    EXPECT_EQ(pacingAfterRefreshes.back(), refreshesBefore + 1); // the panel first, then the pace
}

TEST_F(ChatAdminTest, KickTellsTheKickedContactAndIsRefusedForTheBot) {
    member("111", "Вася");
    member("222", "Петя");
    const std::string refused = cp("Поверь, вот это сделать - нереально!");

    // Clearing the session makes sent() hold only the messages from this command.
    session.clear();
    EXPECT_TRUE(line("900", "/kick 111"));
    // Two messages go out from the bot: the confirmation to the administrator and a notice to the
    // kicked contact.
    EXPECT_EQ(session.sent(), (std::vector<SentMessage>{
                                  {kBotUin, "900", cp("Контакт кикнут: 111 - Вася"), true, true},
                                  {kBotUin, "111", cp("Вы были кикнуты администратором"), true, true}}));
    EXPECT_FALSE(contacts.isInChat("111"));
    EXPECT_EQ(pacingAfterRefreshes, std::vector<int>{1});

    expectReplies("900", "/kick 999", {cp("Контакт не найден: 999")});
    expectReplies("900", "/kick", {cp("Использование: /kick UIN")});
    // A kick aimed at "100" is refused with a fixed reply, and kBotUin stays in the chat.
    expectReplies("900", "/kick 100", {refused});
    EXPECT_TRUE(contacts.isInChat(kBotUin));

    set([](Settings& s) { s.notifyAdminOfCommands = false; });
    // The refusal is sent even with notices off. A normal kick is then silent to everyone,
    // including the contact kicked.
    expectReplies("900", "/kick 100", {refused});
    session.clear();
    EXPECT_TRUE(line("900", "/kick 222"));
    EXPECT_TRUE(session.sent().empty());
    EXPECT_FALSE(contacts.isInChat("222"));
}

// --- passwords ---

TEST_F(ChatAdminTest, PasswordCommandsStoreThirtyOneCharactersForTheirRole) {
    const std::string longWord(40, 'p');
    const std::string stored(31, 'p');
    expectReplies("900", "/mpwd", {cp("Использование: /mpwd пароль")});
    expectReplies("900", ("/mpwd " + longWord).c_str(),
                  {cp("Новый пароль модератора установлен: ") + stored});
    EXPECT_EQ(current().moderatorPassword, stored);
    expectReplies("900", "/apwd newadmin", {cp("Новый пароль администратора установлен: newadmin")});
    EXPECT_EQ(current().adminPassword, "newadmin");

    // A moderator may not touch the administrator password, whatever its rights.
    moderator("111", "Вася");
    // /apwd from a moderator gets no reply at all, with or without an argument, and the password
    // stays as it was.
    expectReplies("111", "/apwd mine", {});
    EXPECT_EQ(current().adminPassword, "newadmin");
    expectReplies("111", "/apwd", {});
    // grantModeratorRight(28) is enough for /mpwd, but it does not open /apwd.
    grantModeratorRight(28);
    expectReplies("111", "/mpwd mine", {cp("Новый пароль модератора установлен: mine")});
}

// --- help ---

TEST_F(ChatAdminTest, HelpListsTheCommandsOfTheSendersRole) {
    const std::string ordinary = cp("/in ник - вход в чат/сменить ник\r\n/out - выход из чата\r\n"
                                    "/chat - список присутствующих в чате\r\n"
                                    "/login пароль - доступ к управлению чатом\r\n"
                                    "/? - список доступных команд");
    member("111", "Вася");
    expectReplies("111", "/?", {ordinary});
    expectReplies("222", "/?", {ordinary}); // strangers too while the bot is on

    moderator("333", "Петя");
    grantModeratorRight(6);
    grantModeratorRight(27);
    expectReplies("333", "/?",
                  {cp("/in ник - вход в чат/сменить ник\r\n/out - выход из чата\r\n"
                      "/chat - список присутствующих в чате\r\n/login пароль - доступ к управлению чатом\r\n"
                      "/logout - выйти из управления чатом\r\n/histon - вкл. сохранение истории чата\r\n"
                      "/banlist UIN - список забаненных контактов\r\n/? - список доступных команд")});

    session.clear();
    EXPECT_TRUE(line("900", "/?"));
    const std::vector<std::string> replies = repliesTo("900");
    ASSERT_EQ(replies.size(), 1u);
    std::vector<std::string> lines;
    // Splits on CRLF. Because start may equal the size, text ending in CRLF would produce a
    // trailing empty line, so the count below also checks that there is none.
    for (std::size_t start = 0, end; start <= replies[0].size(); start = end + 2) {
        end = replies[0].find("\r\n", start);
        if (end == std::string::npos) end = replies[0].size();
        lines.push_back(replies[0].substr(start, end - start));
    }
    // The administrator's help has 30 lines. /logout is fifth, and /? is always last, right after
    // /apwd.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[4], cp("/logout - выйти из управления чатом"));
    EXPECT_EQ(lines[28], cp("/apwd пароль - сменить пароль администратора"));
    EXPECT_EQ(lines[29], cp("/? - список доступных команд"));
}

} // namespace
} // namespace velmora::test
