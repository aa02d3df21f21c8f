// SPDX-License-Identifier: GPL-3.0-or-later
// Run under ThreadSanitizer: the dispatcher thread's lines against the window thread's
// changes of the same contacts, settings and command table.
#include "chat_engine_rig.h"
#include "support/thread_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

TEST_F(ChatEngineTest, LinesRaceWithWindowThreadChangesWithoutHarm) {
    constexpr int kLines = 1500;
    constexpr int kMaxWindowRounds = 100000;
    // "/in Вася", "/in" and "/out" from every sender: Петя leaves the chat, so the panel is
    // refreshed at least once however the threads interleave afterwards. Without this head
    // start, a window thread that removes Петя first can leave no line that changes the chat.
    constexpr int kLinesBeforeWindow = 12;
    const std::vector<std::string> senders = {"111", "222", "333", "444"};
    const std::vector<std::string> texts = {
        cp("/in Вася"), "/in",      "/out",      "/chat",    cp("привет"), "/login tulpen", "/logout",
        "/add 222",     "/sub 333", "/kick 444", "/ban 333", "/unban 333", "/online",       "/banlist",
        "/?",           "/list",    "/histon",   "/opt",     "",
    };
    member("111", "Петя");
    // Two members the window thread never touches: their lines are relayed whatever it does, so
    // the checks below always have relayed lines to look at.
    member("555", "Аня");
    member("666", "Боря");
    // The bot answers commands from the first line on, however late the window thread starts.
    settings.update([](Settings& s) { s.botEnabled = true; });
    std::atomic<bool> dispatcherDone = false;
    Gate headStartTaken;

    std::thread window([&] {
        if (!headStartTaken.wait()) return;
        for (int round = 0; round < kMaxWindowRounds && !dispatcherDone.load(); ++round) {
            const std::string uin = senders[static_cast<std::size_t>(round) % senders.size()];
            switch (round % 8) {
            case 0:
                contacts.removeByUin(uin);
                break;
            case 1:
                static_cast<void>(contacts.add(uin, "w" + uin));
                break;
            case 2:
                static_cast<void>(contacts.setInChatByUin(uin, true));
                break;
            case 3:
                static_cast<void>(contacts.rename(uin, "r" + std::to_string(round)));
                break;
            case 4:
                contacts.setModerator(uin, round % 16 == 4);
                break;
            case 5: {
                // The settings dialog's OK: a new table, with /chat renamed every other time.
                CommandTable table = copyTable(*commands.snapshot());
                static_cast<void>(table.renameCommand(3, round % 16 == 5 ? "/list" : "/chat"));
                static_cast<void>(table.setCommandRights(6, round % 32 == 5));
                commands.replace(std::move(table));
                break;
            }
            case 6:
                settings.update([round](Settings& s) { s.botEnabled = round % 48 != 6; });
                break;
            case 7:
                engine.relayToChat(kBotUin, "operator");
                break;
            }
        }
    });
    for (int i = 0; i < kLines; ++i) {
        if (i == kLinesBeforeWindow) headStartTaken.open();
        const std::string& sender = senders[static_cast<std::size_t>(i) % senders.size()];
        const std::string& text = texts[static_cast<std::size_t>(i / senders.size()) % texts.size()];
        if (!engine.handleIncomingMessage(sender, text)) engine.relayToChat(sender, text);
        if (i % 10 == 0 && !engine.handleIncomingMessage("555", cp("привет")))
            engine.relayToChat("555", cp("привет"));
    }
    dispatcherDone = true;
    window.join();

    // Whatever the interleaving, a relayed line never went back to its sender or to the bot.
    int relayed = 0;
    for (const SentMessage& m : session.sent()) {
        if (m.direct) continue;
        ++relayed;
        EXPECT_NE(m.recipient, m.sender);
        EXPECT_NE(m.recipient, kBotUin);
    }
    EXPECT_GT(relayed, 0);
    EXPECT_GT(console.panelRefreshes(), 0);
}

} // namespace
} // namespace velmora::test
