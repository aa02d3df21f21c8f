// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/chat_engine.h"

#include "chat/chat_texts.h"
#include "chat/commands/administration_commands.h"
#include "chat/commands/command_ids.h"
#include "chat/commands/help_command.h"
#include "chat/commands/list_commands.h"
#include "chat/commands/login_commands.h"
#include "chat/commands/membership_commands.h"
#include "chat/commands/switch_commands.h"
#include "chat/live_command_table.h"
#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/system_line.h"
#include "contacts/contact_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using cp1251::fromUtf8;

// What ends a line before its command runs. Nothing lets it through; true consumes it,
// false hands it back for relaying.
std::optional<bool> applyGates(const CommandContext& line, std::uint16_t id) {
    const Settings& settings = line.settings();
    // Plain text and /login are open to everyone in every mode.
    const bool openToAll = id == idOf(CommandId::PlainText) || id == idOf(CommandId::Login);

    // The bot is off: ordinary contacts run nothing; their commands are plain chat lines.
    if (!settings.botEnabled && !line.senderIsManager() && !openToAll)
        return !settings.relayCommandsWhenBotOff;

    // A moderator runs the switches, reports and member management only with their right.
    if (line.senderIsModerator() && needsModeratorRight(id) && !line.commands().commandRights(id)) {
        line.notify(fromUtf8(chat_texts::kNoRights));
        return true;
    }

    // The bot is off: moderators are idle unless allowed to moderate then.
    if (!settings.botEnabled && !settings.moderateWhenBotOff && line.senderIsModerator() && !openToAll) {
        line.notify(fromUtf8(chat_texts::kNoRightsBotOff));
        return true;
    }
    return std::nullopt;
}

bool handlePlainText(const CommandContext& line) {
    const Settings& settings = line.settings();
    // A word that looks like a command but names none is dropped unless pseudo-commands go out.
    if (line.word().starts_with('/') && !settings.relayPseudoCommands) return true;
    if (!settings.botEnabled || line.senderIsMember()) return false;
    answerStranger(line);
    return true;
}

// Every command consumes its line, whether it acted, answered or did nothing.
bool runLine(const CommandContext& line, CommandId id) {
    switch (id) {
    case CommandId::PlainText:
        return handlePlainText(line);
    case CommandId::In:
        enterChat(line);
        break;
    case CommandId::Out:
        leaveChat(line);
        break;
    case CommandId::Chat:
        listMembers(line);
        break;
    case CommandId::Login:
        logIn(line);
        break;
    case CommandId::Logout:
        logOut(line);
        break;
    case CommandId::HistoryOn:
    case CommandId::HistoryOff:
    case CommandId::SystemHistoryOn:
    case CommandId::SystemHistoryOff:
    case CommandId::SayOn:
    case CommandId::SayOff:
    case CommandId::ExtremeOn:
    case CommandId::ExtremeOff:
    case CommandId::PseudoOn:
    case CommandId::PseudoOff:
    case CommandId::AdminNoticesOn:
    case CommandId::AdminNoticesOff:
    case CommandId::BotOn:
    case CommandId::BotOff:
        runSwitch(line, id);
        break;
    case CommandId::Options:
        reportOptions(line);
        break;
    case CommandId::Online:
        listOnline(line);
        break;
    case CommandId::Add:
        addMember(line);
        break;
    case CommandId::Sub:
        removeMember(line);
        break;
    case CommandId::Kick:
        kickMember(line);
        break;
    case CommandId::Ban:
        banContact(line);
        break;
    case CommandId::Unban:
        unbanContact(line);
        break;
    case CommandId::BanList:
        listBanned(line);
        break;
    case CommandId::ModeratorPassword:
        setModeratorPassword(line);
        break;
    case CommandId::AdminPassword:
        setAdminPassword(line);
        break;
    case CommandId::Help:
        sendHelp(line);
        break;
    }
    return true;
}

} // namespace

ChatEngine::ChatEngine(ChatServices services, const LiveCommandTable& commands)
    : m_services(std::move(services)), m_commands(commands) {}

bool ChatEngine::handleIncomingMessage(const std::string& senderUin, const std::string& text) {
    ContactList& contacts = m_services.contacts;
    const std::optional<Contact> sender = contacts.findByUin(senderUin);
    if (sender && sender->flags.banned) return true;

    Settings settings = m_services.settings.snapshot();
    if (!sender && settings.autoAuthorizeNewContacts) {
        m_services.session.sendAuthorizationGrant(senderUin);
        writeSystemLine(m_services.console, settings, fromUtf8(chat_texts::kAutoAuthorized));
    }
    m_services.session.addContactToServerList(senderUin);

    auto commands = m_commands.snapshot();
    CommandWords words = cutWords(text);
    const std::uint16_t id = commands->findCommand(words.command);
    const CommandContext line(m_services, senderUin, sender ? sender->flags : ContactFlags{},
                              std::move(words), std::move(commands), std::move(settings));

    if (const std::optional<bool> stopped = applyGates(line, id)) return *stopped;
    return runLine(line, static_cast<CommandId>(id));
}

void ChatEngine::relayToChat(const std::string& senderUin, const std::string& line) {
    // One snapshot: the member check and the walk see the same list, however the window
    // thread changes it meanwhile.
    const std::vector<Contact> contacts = m_services.contacts.snapshot();
    const bool senderIsMember = std::any_of(contacts.begin(), contacts.end(), [&](const Contact& contact) {
        return contact.uin == senderUin && contact.flags.inChat;
    });
    if (!senderIsMember) return;
    const std::string ownUin = m_services.ownAccount.uin();
    for (const Contact& contact : contacts) {
        if (!contact.flags.inChat || contact.uin == senderUin || contact.uin == ownUin) continue;
        m_services.session.sendInstantMessage(senderUin, contact.uin, line, /*direct=*/false,
                                              /*relayed=*/true);
    }
}

} // namespace velmora
