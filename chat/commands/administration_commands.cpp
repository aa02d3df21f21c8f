// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/administration_commands.h"

#include "chat/chat_texts.h"
#include "chat/commands/command_context.h"
#include "common/cp1251.h"
#include "contacts/contact_list.h"

#include <string>
#include <string_view>

namespace velmora {
namespace {

using cp1251::fromUtf8;
namespace texts = chat_texts;

// The usage reply when the UIN is missing; true when there is one to act on.
bool hasUin(const CommandContext& line) {
    if (!line.arg().empty()) return true;
    line.reply(fromUtf8(texts::kUsage) + line.word() + fromUtf8(texts::kUinHint));
    return false;
}

// "<what>UIN - nick", with the nick as the list holds it now.
std::string aboutContact(const CommandContext& line, std::string_view what) {
    return fromUtf8(what) + line.arg() + " - " + line.contacts().nickOf(line.arg());
}

std::string notFound(const CommandContext& line, std::string_view what = texts::kNotFound) {
    return fromUtf8(what) + line.arg();
}

} // namespace

void addMember(const CommandContext& line) {
    if (!line.senderIsManager()) return;
    const std::string& uin = line.arg();
    if (uin.empty()) {
        const std::string& cmd = line.word();
        line.reply(fromUtf8(texts::kUsage) + cmd + fromUtf8(texts::kAddUsageMiddle) + cmd +
                   fromUtf8(texts::kAddUsageEnd));
        return;
    }
    ContactList& contacts = line.contacts();
    if (!line.arg2().empty()) static_cast<void>(contacts.addOrRename(uin, line.arg2()));
    const bool added = contacts.setInChatByUin(uin, true);
    line.membershipChanged();
    line.notify(added ? aboutContact(line, texts::kAdded) : notFound(line, texts::kNotListed));
}

void removeMember(const CommandContext& line) {
    if (!line.senderIsManager() || !hasUin(line)) return;
    const bool removed = line.contacts().setInChatByUin(line.arg(), false);
    if (removed) line.membershipChanged();
    line.notify(removed ? aboutContact(line, texts::kRemoved) : notFound(line));
}

void kickMember(const CommandContext& line) {
    if (!line.senderIsManager() || !hasUin(line)) return;
    if (line.arg() == line.ownUin()) {
        line.reply(fromUtf8(texts::kKickBotRefused));
        return;
    }
    const bool kicked = line.contacts().setInChatByUin(line.arg(), false);
    if (kicked) line.membershipChanged();
    if (!line.settings().notifyAdminOfCommands) return;
    if (!kicked) {
        line.reply(notFound(line));
        return;
    }
    line.reply(aboutContact(line, texts::kKicked));
    line.sendTo(line.arg(), fromUtf8(texts::kYouWereKicked));
}

void banContact(const CommandContext& line) {
    if (!line.senderIsManager() || !hasUin(line)) return;
    // A ban takes the contact out of the chat by itself.
    const bool banned = line.contacts().setBannedByUin(line.arg(), true);
    if (banned) line.membershipChanged();
    line.notify(banned ? aboutContact(line, texts::kBanned) : notFound(line));
}

void unbanContact(const CommandContext& line) {
    if (!line.senderIsManager() || !hasUin(line)) return;
    // Unbanning takes the contact out of the chat too, which changes the membership when it
    // was a member (the operator may have let it in before).
    const bool wasMember = line.contacts().isInChat(line.arg());
    const bool unbanned = line.contacts().setBannedByUin(line.arg(), false);
    if (unbanned && wasMember) line.membershipChanged();
    line.notify(unbanned ? aboutContact(line, texts::kUnbanned) : notFound(line));
}

} // namespace velmora
