// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/chat_engine.h"
#include "chat/default_commands.h"
#include "chat/live_command_table.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/session_ports.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// Windows-1251 bytes of a UTF-8 literal: how every expected text is written.
inline std::string cp(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

/// One call of `sendInstantMessage`.
struct SentMessage {
    std::string sender;
    std::string recipient;
    std::string text;
    bool direct;
    bool relayed;

    bool operator==(const SentMessage&) const = default;
};

inline void PrintTo(const SentMessage& m, std::ostream* os) {
    *os << "{" << m.sender << " -> " << m.recipient << ", \"" << m.text << "\", direct " << m.direct
        << ", relayed " << m.relayed << "}";
}

/// Records what the engine asks of the session. Like the real server-list step, it can list
/// a new UIN under "USER" and a number.
class RecordingSession : public SessionActions {
  public:
    explicit RecordingSession(ContactList& contacts) : m_contacts(contacts) {}

    void sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                            const std::string& text, bool direct, bool relayed) override {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({senderUin, recipientUin, text, direct, relayed});
    }
    void sendAuthorizationGrant(const std::string& uin) override {
        std::lock_guard lock(m_mutex);
        m_grants.push_back(uin);
    }
    void addContactToServerList(const std::string& uin) override {
        std::lock_guard lock(m_mutex);
        m_serverListAdds.push_back(uin);
        if (m_addNewContactsToServer && !m_contacts.containsUin(uin))
            static_cast<void>(m_contacts.add(uin, "USER" + std::to_string(++m_lastItemId)));
    }

    void listNewContactsOnServer(bool on) { m_addNewContactsToServer = on; }
    std::vector<SentMessage> sent() const {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    std::vector<std::string> grants() const {
        std::lock_guard lock(m_mutex);
        return m_grants;
    }
    std::vector<std::string> serverListAdds() const {
        std::lock_guard lock(m_mutex);
        return m_serverListAdds;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_sent.clear();
    }

  private:
    ContactList& m_contacts;
    mutable std::mutex m_mutex;
    std::vector<SentMessage> m_sent;
    std::vector<std::string> m_grants;
    std::vector<std::string> m_serverListAdds;
    bool m_addNewContactsToServer = false;
    int m_lastItemId = 0;
};

class FixedOwnAccount : public OwnAccountPort {
  public:
    explicit FixedOwnAccount(std::string uin) : m_uin(std::move(uin)) {}
    std::string uin() const override { return m_uin; }
    std::string password() const override { return {}; }
    std::string nick() const override { return "Bot"; }
    void setNick(const std::string&) override {}

  private:
    std::string m_uin;
};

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
