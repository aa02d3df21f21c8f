// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/list_commands.h"

#include "chat/chat_texts.h"
#include "chat/commands/command_context.h"
#include "common/cp1251.h"
#include "contacts/contact_list.h"

#include <string>
#include <string_view>

namespace velmora {
namespace {

// These two lists have always separated their lines with LF alone, unlike the member list.
std::string listOf(const CommandContext& line, std::string_view header, bool ContactFlags::*flag) {
    std::string list = cp1251::fromUtf8(header);
    for (const Contact& contact : line.contacts().snapshot())
        if (contact.flags.*flag) list += "\n" + contact.uin + " - " + contact.nick;
    return list;
}

} // namespace

void listOnline(const CommandContext& line) {
    if (!line.senderIsManager()) return;
    line.reply(listOf(line, chat_texts::kOnlineListHeader, &ContactFlags::online));
}

void listBanned(const CommandContext& line) {
    if (!line.senderIsManager()) return;
    line.reply(listOf(line, chat_texts::kBanListHeader, &ContactFlags::banned));
}

} // namespace velmora
