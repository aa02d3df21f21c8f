// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bot as a program, without a server to talk to: what it does without an account, and
// how its shut-down reports files it cannot replace.
#include "integration/support/bot_process.h"
#include "support/temp_dir.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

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
    EXPECT_TRUE(bot.lines().empty()) << "no connection is attempted\n" << bot.transcript();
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

} // namespace
} // namespace velmora::test
