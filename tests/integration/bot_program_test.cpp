// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bot and velmora-account as programs, without a server to talk to: what the bot does
// without an account, what its start-up clears and warns of, how its shut-down reports files
// it cannot replace, and the chat passwords velmora-account sets.
#include "app/built_in_passwords.h"
#include "app/qt_platform/text_codec.h"
#include "app/settings_file.h"
#include "chat/command_table.h"
#include "chat/default_commands.h"
#include "integration/support/bot_process.h"
#include "support/temp_dir.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

/// The start-up warning for passwords left as they come, as the terminal shows it.
std::string builtInWarningUtf8() {
    return cp1251ToUtf8(*builtInPasswordWarning(Settings{}, defaultCommandTable()));
}

/// The permission bits of a file; 0 when it is missing.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

/// Runs velmora-account in `folder` to its end.
::testing::AssertionResult runAccountTool(ChildProcess& tool, const std::filesystem::path& folder,
                                          const std::vector<std::string>& args) {
    if (auto started = tool.start(VELMORA_ACCOUNT_BINARY, args, folder, 10s); !started) return started;
    return tool.waitForExit(10s);
}

/// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
std::uint16_t closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

TEST(BotProgram, WithoutAnAccountEndsWithCodeTwoAndSaysWhatToFillIn) {
    TempDir folder;
    ChildProcess bot;
    ASSERT_TRUE(startBot(bot, folder.path()));
    ASSERT_TRUE(bot.waitForExit(10s));
    EXPECT_TRUE(bot.exitedNormally());
    EXPECT_EQ(bot.exitCode(), 2);
    EXPECT_NE(bot.errorOutput().find("Введите UIN и пароль."), std::string::npos) << bot.errorOutput();
    EXPECT_NE(bot.errorOutput().find("velmora-account UIN ПАРОЛЬ НИК"), std::string::npos)
        << bot.errorOutput();
    // The only console line is the warning of the built-in chat passwords: no connection is attempted.
    for (const std::string& line : bot.lines())
        EXPECT_EQ(consoleText(line), builtInWarningUtf8()) << "no connection is attempted\n"
                                                           << bot.transcript();
}

TEST(BotProgram, ShutDownReportsEveryFileItCannotReplaceAndStillExitsZero) {
    TempDir folder;
    const std::uint16_t port = closedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(prepareBotFolder(folder.path(), {"100001", "botpass", "Velbot"}, port));
    const std::string optionsBefore = folder.read("options.dat");
    // A folder where each replacement is written first cannot be opened as a file, even by
    // root, whom permissions do not stop.
    for (const char* blocked : {"options.dat.tmp", "banfile.txt.tmp", "Commands.ini.tmp"})
        std::filesystem::create_directory(folder.file(blocked));
    ChildProcess bot;
    ASSERT_TRUE(startBot(bot, folder.path()));
    // The first console line comes from the connect 3 s after start-up: the bot is running.
    ASSERT_TRUE(readConsoleLine(bot, std::string(80, '-'), 10s));

    bot.terminate();
    ASSERT_TRUE(bot.waitForExit(20s));
    EXPECT_TRUE(bot.exitedNormally());
    EXPECT_EQ(bot.exitCode(), 0);
    for (const char* report : {"Ошибка: Невозможно сохранить настройки. Файл недоступен.",
                               "Ошибка: Невозможно сохранить список банов. Файл недоступен.",
                               "Ошибка: Невозможно сохранить список команд. Файл недоступен."})
        EXPECT_NE(bot.errorOutput().find(report), std::string::npos) << report << "\n" << bot.transcript();
    EXPECT_EQ(folder.read("options.dat"), optionsBefore) << "the old settings stay";
}

TEST(BotProgram, StartUpClearsLeftOversWarnsOfBuiltInPasswordsAndShutDownKeepsOptionsPrivate) {
    TempDir folder;
    const std::uint16_t port = closedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(prepareBotFolder(folder.path(), {"100001", "botpass", "Velbot"}, port));
    // What a run killed while replacing its files leaves, and a settings file written before
    // it was kept private.
    for (const char* leftOver : {"options.dat.tmp", "AccList.ini.tmp", "banfile.txt.tmp", "Commands.ini.tmp"})
        folder.write(leftOver, "half");
    folder.write("notes.tmp", "the operator's");
    ASSERT_EQ(::chmod(folder.file("options.dat").c_str(), 0644), 0);

    ChildProcess bot;
    ASSERT_TRUE(startBot(bot, folder.path()));
    ASSERT_TRUE(readConsoleLine(bot, builtInWarningUtf8(), 10s));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path().extension() != ".tmp" || entry.path().filename() == "notes.tmp")
            << "left over after start-up: " << entry.path();
    EXPECT_EQ(folder.read("notes.tmp"), "the operator's");

    bot.terminate();
    ASSERT_TRUE(bot.waitForExit(20s));
    EXPECT_EQ(bot.exitCode(), 0);
    EXPECT_NE(bot.errorOutput().find(builtInWarningUtf8() + "\n"), std::string::npos) << bot.transcript();
    EXPECT_EQ(modeOf(folder.file("options.dat")), 0600);
}

TEST(AccountProgram, SetsBothChatPasswordsWithOrWithoutTheAccount) {
    TempDir folder;
    ChildProcess tool;
    // Without an account first: a fresh options.dat holds the two passwords and the defaults.
    ASSERT_TRUE(
        runAccountTool(tool, folder.path(), {"--admin-password", "адм1н", "--moderator-password=mod2"}));
    EXPECT_EQ(tool.exitCode(), 0) << tool.transcript();
    LoadedSettings loaded = loadSettings(folder.path());
    EXPECT_EQ(loaded.settings.adminPassword, utf8ToCp1251("адм1н"));
    EXPECT_EQ(loaded.settings.moderatorPassword, "mod2");
    EXPECT_FALSE(loaded.settings.botEnabled);
    EXPECT_FALSE(folder.exists("AccList.ini"));
    EXPECT_EQ(modeOf(folder.file("options.dat")), 0600);

    // Then the account, which leaves the chat passwords; then one password alone, which
    // leaves the account and its stored password.
    ChildProcess account;
    ASSERT_TRUE(runAccountTool(account, folder.path(), {"--bot-on", "100001", "botpass", "Velbot"}));
    ChildProcess moderator;
    ASSERT_TRUE(runAccountTool(moderator, folder.path(), {"--moderator-password", "m3"}));
    EXPECT_EQ(moderator.exitCode(), 0) << moderator.transcript();
    loaded = loadSettings(folder.path());
    EXPECT_EQ(loaded.settings.adminPassword, utf8ToCp1251("адм1н"));
    EXPECT_EQ(loaded.settings.moderatorPassword, "m3");
    EXPECT_TRUE(loaded.settings.botEnabled);
    EXPECT_TRUE(loaded.settings.savePassword);
    EXPECT_EQ(readStoredIcqPassword(folder.path()).password, "botpass");
    EXPECT_NE(folder.read("AccList.ini").find("UIN=100001"), std::string::npos);
    EXPECT_FALSE(builtInPasswordWarning(loaded.settings, defaultCommandTable()));
}

TEST(AccountProgram, RefusesChatPasswordsTheChatCouldNotTakeAndChangesNothing) {
    TempDir folder;
    ChildProcess first;
    ASSERT_TRUE(runAccountTool(first, folder.path(), {"--admin-password", "keep"}));
    const std::string before = folder.read("options.dat");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--admin-password", std::string(32, 'a')}, "--admin-password holds at most 31 characters"},
        {{"--moderator-password", "two words"}, "--moderator-password must be one word"},
        {{"--admin-password", "ok", "--moderator-password", "a\rb"}, "must be one word"},
        {{"--admin-password"}, "--admin-password needs a value"},
        {{"--moderator-password="}, "--moderator-password needs a value"},
        // Operands are the whole account or nothing.
        {{"--admin-password", "ok", "100001"}, "usage: velmora-account"},
        {{"--bot-on"}, "usage: velmora-account"},
    };
    for (const Case& c : cases) {
        ChildProcess tool;
        ASSERT_TRUE(runAccountTool(tool, folder.path(), c.args));
        EXPECT_EQ(tool.exitCode(), 2) << ::testing::PrintToString(c.args);
        EXPECT_NE(tool.errorOutput().find(c.says), std::string::npos) << tool.transcript();
    }
    EXPECT_EQ(folder.read("options.dat"), before);
    // 31 characters fit the field whole.
    ChildProcess longest;
    ASSERT_TRUE(runAccountTool(longest, folder.path(), {"--admin-password", std::string(31, 'z')}));
    EXPECT_EQ(longest.exitCode(), 0) << longest.transcript();
    EXPECT_EQ(loadSettings(folder.path()).settings.adminPassword, std::string(31, 'z'));
}

TEST(AccountProgram, HelpListsTheChatPasswordOptions) {
    TempDir folder;
    ChildProcess tool;
    ASSERT_TRUE(runAccountTool(tool, folder.path(), {"--help"}));
    EXPECT_EQ(tool.exitCode(), 0);
    std::string help;
    for (const std::string& line : tool.lines())
        help += line + "\n";
    for (const char* option : {"--admin-password PW", "--moderator-password PW"})
        EXPECT_NE(help.find(option), std::string::npos) << help;
}

} // namespace
} // namespace velmora::test
