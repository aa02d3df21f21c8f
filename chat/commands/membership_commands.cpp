// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/membership_commands.h"

#include "chat/chat_texts.h"
#include "chat/commands/command_context.h"
#include "common/cp1251.h"
#include "contacts/contact_list.h"

#include <string>

namespace velmora {
namespace {

using cp1251::fromUtf8;
namespace texts = chat_texts;

constexpr std::string_view kLineEnd = "\r\n";

// Without appendNickAndCommands only the hello text goes out, and nothing when it is empty; with
// it the reply is hello, CRLF, the entry line with the nick, CRLF, then the exit and help hints.
void greet(const CommandContext& line) {
    const Settings& settings = line.settings();
    const std::string& hello = settings.botHelloText;
    if (!settings.appendNickAndCommands) {
        if (!hello.empty()) line.reply(hello);
        return;
    }
    std::string greeting = hello;
    if (!hello.empty()) greeting += kLineEnd;
    // The nick is read from the list now, so it shows the name just stored by enterChat.
    greeting += fromUtf8(texts::kEntered) + line.contacts().nickOf(line.sender()) + std::string(kLineEnd);
    greeting += line.commandName(CommandId::Out) + fromUtf8(texts::kExitHint);
    greeting += line.commandName(CommandId::Help) + fromUtf8(texts::kCommandsHint);
    line.reply(greeting);
}

} // namespace

void enterChat(const CommandContext& line) {
    ContactList& contacts = line.contacts();
    const std::string& sender = line.sender();
    const std::string& nick = line.arg();
    // Without a nick the sender must already be listed; a false from the list is answered with the
    // usage text.
    if (nick.empty()) {
        if (!contacts.setInChatByUin(sender, true)) {
            line.reply(fromUtf8(texts::kUsage) + line.word() + fromUtf8(texts::kNickHint));
            return;
        }
    } else {
        // Compared as the list will keep it: "Bob\t" would be stored as another member's "Bob".
        const std::string owner = contacts.uinOf(storableNick(nick));
        if (!owner.empty() && owner != sender) {
            line.reply(fromUtf8(texts::kNickTaken));
            return;
        }
        // The result is ignored; whether the sender ended up listed shows in setInChatByUin below.
        static_cast<void>(contacts.addOrRename(sender, nick));
        contacts.storeAll();
        const bool entered = contacts.setInChatByUin(sender, true);
        contacts.sortByNick();
        // A sender the list refuses (a screen name that is no UIN) is no member: greeting it
        // would report an entry that did not happen.
        if (!entered) return;
    }
    greet(line);
    line.membershipChanged();
}

void leaveChat(const CommandContext& line) {
    // Judged by the flags at arrival; the list's answer is ignored, and the panel and pace are
    // refreshed anyway.
    if (!line.senderIsMember()) return;
    static_cast<void>(line.contacts().setInChatByUin(line.sender(), false));
    line.membershipChanged();
    if (line.settings().notifyExit) line.reply(fromUtf8(texts::kLeft));
}

void listMembers(const CommandContext& line) {
    if (!line.senderIsMember() && !line.senderIsManager()) return;
    // An administrator always sees UINs; a moderator sees them only while the member-list command
    // carries the moderator right.
    const bool showUins = line.senderIsAdmin() ||
                          (line.senderIsModerator() && line.commands().commandRights(idOf(CommandId::Chat)));
    ContactList& contacts = line.contacts();
    // Sorting the shared list first makes the snapshot come out in nick order.
    contacts.sortByNick();
    std::string list = fromUtf8(texts::kMemberListHeader);
    for (const Contact& contact : contacts.snapshot()) {
        if (!contact.flags.inChat) continue;
        list += kLineEnd;
        if (showUins) list += contact.uin + " - ";
        list += contact.nick;
    }
    line.reply(list);
}

void answerStranger(const CommandContext& line) {
    const Settings& settings = line.settings();
    std::string info = settings.botInfoText;
    // The separator is added only after non-empty info, so the footer never starts with a blank
    // line.
    if (!info.empty()) info += kLineEnd;
    info += fromUtf8(texts::kFooter);
    if (settings.appendLoginHelp) {
        const std::string in = line.commandName(CommandId::In);
        // The entry command's current name appears twice in the login help.
        info += fromUtf8(texts::kLoginHelpStart) + in + fromUtf8(texts::kLoginHelpMiddle) + in;
    }
    line.reply(info);
}

} // namespace velmora
