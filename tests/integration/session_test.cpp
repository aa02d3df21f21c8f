// SPDX-License-Identifier: GPL-3.0-or-later
// The session of velmora-bot against oscar-server: the two-stage sign-on as the console shows
// it, messages both ways, a server that dies and comes back on the same ports, the operator's
// line from standard input, a wrong password, and the files a killed bot leaves behind.
#include "app/qt_platform/text_codec.h"
#include "app/settings_file.h"
#include "contacts/contact_list.h"
#include "integration/support/bot_process.h"
#include "integration/support/bot_texts.h"
#include "integration/support/chat_user.h"
#include "integration/support/oscar_server_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

const BotAccount kBot{"100001", "botpass", "Velbot"};
const std::vector<std::string> kServerAccounts{"100001:botpass:Velbot", "200001:alpha", "200002:bravo"};

/// Short supervision periods, so that a dead server is noticed within seconds: a probe every
/// 6 s, 5 s for its answer, 2 s between reconnect attempts. Every console line also goes to
/// the history, so the history must hold the whole console.
void quickSupervisionAndFullHistory(Settings& settings) {
    settings.pingPeriodSec = 6;
    settings.pingTimeoutSec = 5;
    settings.reconnectPeriodSec = 2;
    settings.saveSystemHistory = true;
}

/// The history lines of ChatHist.txt in UTF-8, each without its CR LF.
std::vector<std::string> historyLines(const std::string& cp1251File) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end = cp1251File.find("\r\n"); end != std::string::npos;
         end = cp1251File.find("\r\n", begin)) {
        lines.push_back(cp1251ToUtf8(cp1251File.substr(begin, end - begin)));
        begin = end + 2;
    }
    return lines;
}

/// Every console line the bot printed is in its history. Two threads write the console, so
/// the order of the history may differ from the order of standard output; each line counts
/// once.
::testing::AssertionResult historyHoldsEveryConsoleLine(const ChildProcess& bot, const TempDir& folder) {
    const std::string file = folder.read("ChatHist.txt");
    if (file.empty() || !file.ends_with("\r\n"))
        return ::testing::AssertionFailure() << "ChatHist.txt is empty or ends inside a line";
    std::vector<std::string> history = historyLines(file);
    for (const std::string& line : bot.lines()) {
        const auto text = consoleText(line);
        if (!text) continue;
        const auto entry = std::find(history.begin(), history.end(), *text);
        if (entry == history.end())
            return ::testing::AssertionFailure() << "ChatHist.txt lacks the console line \"" << *text << "\"";
        history.erase(entry);
    }
    return ::testing::AssertionSuccess();
}

TEST(Session, SignsOnTalksAndComesBackAfterTheServerRestartsThenAKillLeavesEveryFileWhole) {
    TempDir serverFolder;
    TempDir botFolder;
    OscarServerProcess server(kServerAccounts, serverFolder.path());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(prepareBotFolder(botFolder.path(), kBot, server.loginPort(), quickSupervisionAndFullHistory));
    ChildProcess bot;
    ASSERT_TRUE(startBot(bot, botFolder.path()));
    ChatUser alice("200001", "alpha", kBot.uin);
    ChatUser bob("200002", "bravo", kBot.uin);
    ASSERT_TRUE(alice.signOn(server.loginPort()));
    ASSERT_TRUE(bob.signOn(server.loginPort()));

    // Both stages in order: the login server, then the BOS server it names.
    const std::string loginAddress = "Адрес сервера: 127.0.0.1:" + std::to_string(server.loginPort());
    const std::string bosAddress = "Адрес сервера: 127.0.0.1:" + std::to_string(server.bosPort());
    for (const std::string& line :
         {std::string("Подключились."), loginAddress, std::string("Отправляем UIN и пароль"),
          std::string("Попробуем соединиться с сервером..."), std::string("Подключились."), bosAddress,
          std::string("Загрузка данных с сервера..."), std::string("Добро пожаловать в ICQ чат!!!")})
        ASSERT_TRUE(readConsoleLine(bot, line, 20s));

    ASSERT_TRUE(alice.says("/in Alice"));
    ASSERT_TRUE(alice.receives(greeting("Alice")));
    ASSERT_TRUE(bob.says("/in Bob"));
    ASSERT_TRUE(bob.receives(greeting("Bob")));
    ASSERT_TRUE(alice.says("Привет, Боб"));
    ASSERT_TRUE(bob.receivesRelay("Alice", "Привет, Боб"));
    ASSERT_TRUE(bob.says("Привет, Алиса"));
    ASSERT_TRUE(alice.receivesRelay("Bob", "Привет, Алиса"));

    // The server dies without a word. The unanswered probe ends the session; the attempt to
    // start it again finds no server, and the socket error arms the next attempt.
    ASSERT_TRUE(server.kill());
    ASSERT_TRUE(alice.losesConnection());
    ASSERT_TRUE(readConsoleLine(bot, "Клиент отключен.", 30s));
    ASSERT_TRUE(readConsoleLine(bot, "Ошибка сокета. Проверьте, есть ли соединение с интернет.", 20s));
    ASSERT_TRUE(readConsoleLine(bot, "Отключение...", 5s));
    ASSERT_TRUE(readConsoleLine(bot, "Ошибка: нет ответа от сервера. Проверьте соединение с интернет.", 5s));

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(readConsoleLine(bot, "Отправляем UIN и пароль", 30s));
    ASSERT_TRUE(readConsoleLine(bot, "Добро пожаловать в ICQ чат!!!", 30s));
    ASSERT_TRUE(alice.signOn(server.loginPort()));
    ASSERT_TRUE(bob.signOn(server.loginPort()));
    bot.writeLine("Говорит оператор");
    ASSERT_TRUE(alice.receivesRelay("Velbot", "Говорит оператор"));
    ASSERT_TRUE(bob.receivesRelay("Velbot", "Говорит оператор"));
    ASSERT_TRUE(alice.says("Снова на связи"));
    ASSERT_TRUE(bob.receivesRelay("Alice", "Снова на связи"));

    // Killed without its shut-down: what it wrote while running is whole.
    bot.kill();
    ASSERT_TRUE(bot.waitForExit(10s));
    EXPECT_TRUE(noSanitizerReport(bot));
    EXPECT_TRUE(historyHoldsEveryConsoleLine(bot, botFolder));
    ContactList contacts(botFolder.path() / kAccListFileName);
    contacts.load();
    EXPECT_EQ(contacts.nickOf("200001"), "Alice");
    EXPECT_EQ(contacts.nickOf("200002"), "Bob");
    EXPECT_EQ(contacts.nickOf(kBot.uin), kBot.nick);
    EXPECT_EQ(loadSettings(botFolder.path()).settings.pingPeriodSec, 6)
        << "options.dat is as it was prepared";
    for (const auto& entry : std::filesystem::directory_iterator(botFolder.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << "a half-done replacement: " << entry.path();
}

TEST(Session, WrongPasswordIsReportedAndLeadsNowhere) {
    TempDir serverFolder;
    TempDir botFolder;
    OscarServerProcess server(kServerAccounts, serverFolder.path());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(prepareBotFolder(botFolder.path(), {kBot.uin, "notmine", kBot.nick}, server.loginPort()));
    ChildProcess bot;
    ASSERT_TRUE(startBot(bot, botFolder.path()));

    ASSERT_TRUE(readConsoleLine(bot, "Отправляем UIN и пароль", 20s));
    ASSERT_TRUE(readConsoleLine(bot, "Неверный пароль!", 20s));

    bot.terminate();
    ASSERT_TRUE(bot.waitForExit(20s));
    EXPECT_TRUE(bot.exitedNormally());
    EXPECT_EQ(bot.exitCode(), 0);
    for (const std::string& line : bot.lines())
        EXPECT_NE(consoleText(line), "Попробуем соединиться с сервером...")
            << "no BOS connection after a refusal";
}

} // namespace
} // namespace velmora::test
