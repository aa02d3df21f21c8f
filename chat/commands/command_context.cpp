// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/command_context.h"

#include "common/console_port.h"
#include "common/membership_change.h"
#include "oscar/session_ports.h"

#include <utility>

namespace velmora {

// The table is shared, not copied: holding the pointer keeps the table seen at arrival alive until
// this line is done, whatever table is installed meanwhile.
CommandContext::CommandContext(ChatServices& services, std::string sender, ContactFlags senderFlags,
                               CommandWords words, std::shared_ptr<const CommandTable> commands,
                               Settings settings)
    : m_services(services), m_sender(std::move(sender)), m_senderFlags(senderFlags),
      m_words(std::move(words)), m_commands(std::move(commands)), m_settings(std::move(settings)) {}

std::string CommandContext::commandName(CommandId id) const { return m_commands->commandName(idOf(id)); }

// Writes through the shared store; m_settings keeps the arrival copy, so notify and settings() in
// this same line still follow the old values.
void CommandContext::updateSettings(const std::function<void(Settings&)>& change) const {
    m_services.settings.update(change);
}

// Asked anew on each call, unlike the sender fields captured at arrival.
std::string CommandContext::ownUin() const { return m_services.ownAccount.uin(); }

// Replies take the same direct, relayed path as messages to other contacts.
void CommandContext::reply(const std::string& text) const { sendTo(m_sender, text); }

void CommandContext::notify(const std::string& text) const {
    if (m_settings.notifyAdminOfCommands) reply(text);
}

void CommandContext::sendTo(const std::string& uin, const std::string& text) const {
    // Bot messages to one contact go direct: no member check when they leave the queue.
    m_services.session.sendInstantMessage(ownUin(), uin, text, /*direct=*/true, /*relayed=*/true);
}

void CommandContext::membershipChanged() const {
    followMembershipChange(m_services.console, m_services.recomputePacing);
}

} // namespace velmora
