// SPDX-License-Identifier: GPL-3.0-or-later
// The chat as its members see it, through the real session: velmora-bot signed on to
// oscar-server, three scripted users talking to it, and the files that the orderly shut-down
// leaves. Every message the bot sends passes the server's rate class for messages, which
// allows about one every 5 s once the first few have gone: the conversation is kept short.
#include "app/settings_file.h"
#include "integration/support/bot_process.h"
#include "integration/support/bot_texts.h"
#include "integration/support/chat_user.h"
#include "integration/support/oscar_server_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

const BotAccount kBot{"100001", "botpass", "Velbot"};

TEST(Chat, MembersJoinTalkAndAreRunByAnAdministratorThenShutDownSavesTheFiles) {
    TempDir serverFolder;
    TempDir botFolder;
    OscarServerProcess server({"100001:botpass:Velbot", "200001:alpha", "200002:bravo", "200003:charlie"},
                              serverFolder.path());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(prepareBotFolder(botFolder.path(), kBot, server.loginPort()));
    ChildProcess bot;
    ASSERT_TRUE(startBot(bot, botFolder.path()));

    ChatUser alice("200001", "alpha", kBot.uin);
    ChatUser bob("200002", "bravo", kBot.uin);
    ChatUser carol("200003", "charlie", kBot.uin);
    for (ChatUser* user : {&alice, &bob, &carol})
        ASSERT_TRUE(user->signOn(server.loginPort()));
    ASSERT_TRUE(readConsoleLine(bot, "Добро пожаловать в ICQ чат!!!", 30s));

    // Someone who is not in the chat learns what the bot is and how to get in.
    ASSERT_TRUE(carol.says("привет"));
    ASSERT_TRUE(carol.receives(kBotInfo));

    ASSERT_TRUE(alice.says("/in Alice"));
    ASSERT_TRUE(alice.receives(greeting("Alice")));
    ASSERT_TRUE(bob.says("/in Bob"));
    ASSERT_TRUE(bob.receives(greeting("Bob")));
    // Extra spaces around and between the words change nothing.
    ASSERT_TRUE(carol.says("  /in   Carol  "));
    ASSERT_TRUE(carol.receives(greeting("Carol")));

    ASSERT_TRUE(alice.says("Всем привет!"));
    ASSERT_TRUE(bob.receivesRelay("Alice", "Всем привет!"));
    ASSERT_TRUE(carol.receivesRelay("Alice", "Всем привет!"));
    // Alice's next message is the answer to her login: her own line never came back to her.
    ASSERT_TRUE(alice.says("/login tulpen"));
    ASSERT_TRUE(alice.receives("Вы зашли как админ. Для вывода списка команд /?"));
    ASSERT_TRUE(alice.says("/kick 200002"));
    ASSERT_TRUE(alice.receives("Контакт кикнут: 200002 - Bob"));
    ASSERT_TRUE(bob.receives("Вы были кикнуты администратором"));
    ASSERT_TRUE(alice.says("/ban 200003"));
    ASSERT_TRUE(alice.receives("Контакт забанен: 200003 - Carol"));

    // A banned contact is ignored completely: no re-entry, not even the reply strangers get.
    ASSERT_TRUE(carol.says("/in Carol"));
    ASSERT_TRUE(carol.says("Меня кто-нибудь слышит?"));
    ASSERT_TRUE(bot.readUntil(
        [](const std::string& line) {
            const auto text = consoleText(line);
            return text && text->ends_with("] Carol: Меня кто-нибудь слышит?");
        },
        "Carol's last line on the console", 20s));
    // Queued after anything the bot might have answered Carol, so once it is here an answer
    // to Carol would be too. The administrator sees UINs, and neither Bob nor Carol is left.
    ASSERT_TRUE(alice.says("/chat"));
    ASSERT_TRUE(
        alice.receives("*****Список присутствующих в чате*****\r\n200001 - Alice\r\n100001 - Velbot"));
    EXPECT_TRUE(carol.receivesNothingWithin(1s));

    bot.terminate();
    ASSERT_TRUE(bot.waitForExit(20s));
    EXPECT_TRUE(bot.exitedNormally());
    EXPECT_EQ(bot.exitCode(), 0);
    EXPECT_TRUE(noSanitizerReport(bot));
    EXPECT_EQ(std::filesystem::file_size(botFolder.file("options.dat")), kOptionsFileSize);
    EXPECT_EQ(botFolder.read("banfile.txt"), "200003 - Carol\r\n");
    EXPECT_NE(botFolder.read("Commands.ini").find("count=30\r\n"), std::string::npos)
        << botFolder.read("Commands.ini");
}

} // namespace
} // namespace velmora::test
