// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/commands/command_context.h"
#include "oscar/session_ports.h"

#include <string>

namespace velmora {

class LiveCommandTable;

/// The chat room: interprets every plain-text line that reaches the bot (membership,
/// administration, help) and relays members' lines to the other members.
///
/// Keeps no state of its own: members, roles and bans live in the contact list, switches in
/// the settings, command names in the live command table, all shared with the window
/// thread. Each line reads one snapshot of the command table and of the settings; contacts
/// are changed through single list operations and walked through list snapshots.
class ChatEngine : public ChatEnginePort {
  public:
    ChatEngine(ChatServices services, const LiveCommandTable& commands);

    /// Drops banned senders, authorizes and lists new ones as the settings ask, finds the
    /// command named by the first word, applies the gates of the bot-off mode and the
    /// moderator rights, and runs the command. Every command consumes its line; a plain text
    /// that is not consumed is the caller's to relay.
    [[nodiscard]] bool handleIncomingMessage(const std::string& senderUin, const std::string& text) override;

    /// Sends `line` to every member but the sender and the bot; nothing when the sender is
    /// no member.
    void relayToChat(const std::string& senderUin, const std::string& line) override;

  private:
    ChatServices m_services;
    const LiveCommandTable& m_commands;
};

} // namespace velmora
