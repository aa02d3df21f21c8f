// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/login_commands.h"

#include "chat/chat_texts.h"
#include "chat/commands/command_context.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "contacts/contact_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {
namespace {

using cp1251::fromUtf8;
namespace texts = chat_texts;

// Login nicks stay within 7 characters: the base and at most two digits.
constexpr int kLastNickNumber = 99;

enum class Role { Admin, Moderator };

bool matchesPassword(const std::string& arg, const std::string& password) {
    return !password.empty() && arg.starts_with(password);
}

// The base alone for 0, else the base and the number in two digits: Admin, Admin01, ...
std::string loginNick(std::string_view base, int number) {
    std::string nick(base);
    if (number == 0) return nick;
    nick += static_cast<char>('0' + number / 10);
    nick += static_cast<char>('0' + number % 10);
    return nick;
}

// Lists an unknown sender under the first free login nick. Only a taken nick moves on to
// the next candidate; any other refusal (a screen name that is no UIN) ends the search.
// True when the sender is listed afterwards, also when another thread listed it meanwhile.
bool listUnderLoginNick(ContactList& contacts, const std::string& uin, std::string_view base) {
    for (int number = 0; number <= kLastNickNumber; ++number) {
        switch (contacts.add(uin, loginNick(base, number))) {
        case AddResult::Added:
        case AddResult::UinListedUnderOtherNick:
            return true;
        case AddResult::NickTaken:
            continue;
        default:
            return false;
        }
    }
    return false;
}

void grantRole(const CommandContext& line, Role role) {
    ContactList& contacts = line.contacts();
    const std::string& sender = line.sender();
    const std::string_view base = role == Role::Admin ? "Admin" : "Moder";
    if (!contacts.containsUin(sender) && !listUnderLoginNick(contacts, sender, base)) return;
    if (role == Role::Admin)
        contacts.setAdmin(sender, true);
    else
        contacts.setModerator(sender, true);
    const std::string_view welcome = role == Role::Admin ? texts::kAdminWelcome : texts::kModeratorWelcome;
    line.reply(fromUtf8(welcome) + line.commandName(CommandId::Help));
}

void setPassword(const CommandContext& line, std::string Settings::*field, std::string_view notice) {
    if (line.arg().empty()) {
        line.reply(fromUtf8(texts::kUsage) + line.word() + fromUtf8(texts::kPasswordHint));
        return;
    }
    const std::string password = line.arg().substr(0, kCredentialMaxLength);
    line.updateSettings([&](Settings& settings) { settings.*field = password; });
    line.notify(fromUtf8(notice) + password);
}

} // namespace

void logIn(const CommandContext& line) {
    const std::string& arg = line.arg();
    if (arg.empty()) {
        line.reply(fromUtf8(texts::kUsage) + line.word() + fromUtf8(texts::kPasswordHint));
        return;
    }
    const Settings& settings = line.settings();
    // Administrator first: with equal passwords the sender becomes administrator.
    if (matchesPassword(arg, settings.adminPassword)) {
        grantRole(line, Role::Admin);
        return;
    }
    if (matchesPassword(arg, settings.moderatorPassword)) {
        grantRole(line, Role::Moderator);
        return;
    }
    line.reply(fromUtf8(texts::kWrongPassword));
    // The ban that the count ends in also takes the sender out of the chat; it is not told.
    if (settings.autoBanPasswordGuessing && line.contacts().registerBadPassword(line.sender()))
        line.membershipChanged();
}

void logOut(const CommandContext& line) {
    if (!line.senderIsManager()) return;
    const bool allowed = line.settings().moderatorMayAlwaysLogout || line.senderIsAdmin() ||
                         line.commands().commandRights(idOf(CommandId::Logout));
    if (!allowed) {
        line.notify(fromUtf8(texts::kNoRights));
        return;
    }
    line.contacts().setAdmin(line.sender(), false);
    line.contacts().setModerator(line.sender(), false);
    line.notify(fromUtf8(texts::kLeftManagement));
}

void setModeratorPassword(const CommandContext& line) {
    if (!line.senderIsManager()) return;
    setPassword(line, &Settings::moderatorPassword, texts::kNewModeratorPassword);
}

void setAdminPassword(const CommandContext& line) {
    if (!line.senderIsAdmin()) return;
    setPassword(line, &Settings::adminPassword, texts::kNewAdminPassword);
}

} // namespace velmora
