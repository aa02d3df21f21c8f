// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/chat_engine.h"
#include "chat/default_commands.h"
#include "chat/live_command_table.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "support/cp1251_literal.h"
#include "support/fake_console.h"
#include "support/fixed_own_account.h"
#include "support/recording_session.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// An engine over a fresh contact list (AccList.ini in a temporary folder), the built-in
/// commands and default settings with the bot switched on.
class ChatEngineTest : public ::testing::Test {
  protected:
    static constexpr const char* kBotUin = "100";

    void SetUp() override {
        settings.update([](Settings& s) { s.botEnabled = true; });
        // The bot's own UIN is a member once logged in, as the session makes it.
        member(kBotUin, "Bot");
    }

    /// Hands one line, written in UTF-8, to the engine.
    bool line(const std::string& sender, std::string_view utf8Text) {
        return engine.handleIncomingMessage(sender, cp(utf8Text));
    }
    /// Hands one line and expects it consumed with exactly these replies to the sender.
    void expectReplies(const std::string& sender, std::string_view utf8Text,
                       const std::vector<std::string>& replies) {
        session.clear();
        EXPECT_TRUE(line(sender, utf8Text)) << utf8Text;
        EXPECT_EQ(repliesTo(sender), replies) << utf8Text;
        EXPECT_EQ(session.sent().size(), replies.size()) << utf8Text;
    }
    /// The texts the bot sent to `uin` as direct replies.
    std::vector<std::string> repliesTo(const std::string& uin) const {
        std::vector<std::string> texts;
        for (const SentMessage& m : session.sent()) {
            if (m.recipient != uin) continue;
            EXPECT_EQ(m.sender, kBotUin);
            EXPECT_TRUE(m.direct && m.relayed) << m.text;
            texts.push_back(m.text);
        }
        return texts;
    }
    void member(const std::string& uin, std::string_view utf8Nick) {
        ASSERT_EQ(contacts.add(uin, cp(utf8Nick)), AddResult::Added);
        ASSERT_TRUE(contacts.setInChatByUin(uin, true));
    }
    void listed(const std::string& uin, std::string_view utf8Nick) {
        ASSERT_EQ(contacts.add(uin, cp(utf8Nick)), AddResult::Added);
    }
    void admin(const std::string& uin, std::string_view utf8Nick) {
        member(uin, utf8Nick);
        contacts.setAdmin(uin, true);
    }
    void moderator(const std::string& uin, std::string_view utf8Nick) {
        member(uin, utf8Nick);
        contacts.setModerator(uin, true);
    }
    void set(const std::function<void(Settings&)>& change) { settings.update(change); }
    void renameCommand(std::uint16_t id, const std::string& name) {
        CommandTable table = copyTable(*commands.snapshot());
        ASSERT_EQ(table.renameCommand(id, name), CommandResult::Done);
        commands.replace(std::move(table));
    }
    void grantModeratorRight(std::uint16_t id) {
        CommandTable table = copyTable(*commands.snapshot());
        ASSERT_EQ(table.setCommandRights(id, true), CommandResult::Done);
        commands.replace(std::move(table));
    }

    TempDir dir;
    ContactList contacts{dir.file("AccList.ini")};
    SettingsStore settings;
    LiveCommandTable commands{defaultCommandTable()};
    RecordingSession session{contacts};
    FakeConsole console;
    FixedOwnAccount ownAccount{kBotUin};
    /// For each call of recomputePacing, how many panel refreshes had happened before it.
    std::vector<int> pacingAfterRefreshes;
    ChatEngine engine{ChatServices{contacts, settings, session, console, ownAccount,
                                   [this] { pacingAfterRefreshes.push_back(console.panelRefreshes()); }},
                      commands};
};

} // namespace velmora::test
