// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/command_table.h"
#include "chat/commands/command_ids.h"
#include "chat/commands/command_words.h"
#include "common/settings.h"
#include "contacts/contact.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class ConsolePort;
class ContactList;
class OwnAccountPort;
class SessionActions;

/// The objects the chat engine works on. They are owned by the application and shared with
/// the window thread; each is safe to call from the dispatcher thread on its own.
struct ChatServices {
    ContactList& contacts;
    SettingsStore& settings;
    SessionActions& session;
    ConsolePort& console;
    OwnAccountPort& ownAccount;
    /// Re-paces the outgoing queue for the new number of members.
    std::function<void()> recomputePacing;
};

/// One incoming line on its way through a command: the sender as it stood when the line
/// arrived, its words, and the command table and settings in force then. A command reads
/// these instead of asking again, so one line sees one consistent state however the window
/// thread changes things meanwhile.
class CommandContext {
  public:
    CommandContext(ChatServices& services, std::string sender, ContactFlags senderFlags, CommandWords words,
                   std::shared_ptr<const CommandTable> commands, Settings settings);

    [[nodiscard]] const std::string& sender() const { return m_sender; }
    [[nodiscard]] bool senderIsMember() const { return m_senderFlags.inChat; }
    [[nodiscard]] bool senderIsAdmin() const { return m_senderFlags.isAdmin; }
    [[nodiscard]] bool senderIsModerator() const { return m_senderFlags.isModerator; }
    /// An administrator or a moderator.
    [[nodiscard]] bool senderIsManager() const { return senderIsAdmin() || senderIsModerator(); }

    /// The command word as typed; it equals the command's current name.
    [[nodiscard]] const std::string& word() const { return m_words.command; }
    [[nodiscard]] const std::string& arg() const { return m_words.arg; }
    [[nodiscard]] const std::string& arg2() const { return m_words.arg2; }

    [[nodiscard]] const CommandTable& commands() const { return *m_commands; }
    /// The current name of a command, for texts that mention it.
    [[nodiscard]] std::string commandName(CommandId id) const;
    /// The settings as they were when the line arrived.
    [[nodiscard]] const Settings& settings() const { return m_settings; }

    [[nodiscard]] ContactList& contacts() const { return m_services.contacts; }
    /// Changes settings; the change is not seen through `settings()`.
    void updateSettings(const std::function<void(Settings&)>& change) const;
    /// The bot's own UIN as the own-account window holds it now.
    [[nodiscard]] std::string ownUin() const;

    /// Answers the sender.
    void reply(const std::string& text) const;
    /// An answer that goes out only while the administrators are told about their commands.
    void notify(const std::string& text) const;
    /// A message from the bot to another contact.
    void sendTo(const std::string& uin, const std::string& text) const;
    /// The member panel and the sender's pace follow a change of membership, in this order.
    void membershipChanged() const;

  private:
    ChatServices& m_services;
    std::string m_sender;
    ContactFlags m_senderFlags;
    CommandWords m_words;
    std::shared_ptr<const CommandTable> m_commands;
    Settings m_settings;
};

} // namespace velmora
