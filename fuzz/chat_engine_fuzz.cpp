// SPDX-License-Identifier: GPL-3.0-or-later
// The chat engine fed a run of lines from senders of every role (member, administrator,
// moderator, banned, listed, stranger, any screen name), with the settings and each line
// chosen from the input: random text, or a command name with UINs, nicks and passwords.
// A line the engine declines is relayed as the session would.
//
// What must hold after every line: the contact list stays valid; a banned sender changes and
// receives nothing; the bot answers only the sender or a listed contact; a relayed line reaches
// each other member once and never the sender or the bot; only the sender, or a manager's
// target, enters the chat, is listed, gains a role or is banned; every change of membership
// refreshes the member panel and then re-paces; passwords keep to their 31 characters.
#include "chat/chat_engine.h"
#include "chat/commands/command_ids.h"
#include "chat/commands/command_words.h"
#include "chat/default_commands.h"
#include "chat/live_command_table.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/session_ports.h"

#include "contact_checks.h"
#include "fuzz_support.h"
#include "support/fake_console.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

namespace {

using namespace velmora;
using fuzz::require;

constexpr const char* kBotUin = "100";

struct Sent {
    std::string sender;
    std::string recipient;
    std::string text;
    bool direct;
};

class RecordingSession : public SessionActions {
  public:
    void sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                            const std::string& text, bool direct, bool) override {
        sent.push_back({senderUin, recipientUin, text, direct});
    }
    void sendAuthorizationGrant(const std::string& uin) override { grants.push_back(uin); }
    void addContactToServerList(const std::string&) override {}

    std::vector<Sent> sent;
    std::vector<std::string> grants;
};

class BotAccount : public OwnAccountPort {
  public:
    std::string uin() const override { return kBotUin; }
    std::string password() const override { return {}; }
    std::string nick() const override { return "Bot"; }
    void setNick(const std::string&) override {}
};

/// Senders by role: member, administrator, moderator, banned, listed, stranger. One choice more
/// takes any screen name.
constexpr std::array<const char*, 6> kRoleUins{"301", "302", "303", "304", "305", "306"};
/// Words that make arguments reach the commands' interesting paths.
constexpr std::array<const char*, 10> kArgs{"301", "302",    "303", "304", "305",
                                            "100", "tulpen", "Ann", "Bot", "999"};

std::map<std::string, Contact> byUin(const std::vector<Contact>& contacts) {
    std::map<std::string, Contact> out;
    for (const Contact& contact : contacts)
        out[contact.uin] = contact;
    return out;
}

std::string chooseSender(FuzzedDataProvider& input) {
    const auto choice = input.ConsumeIntegralInRange<std::size_t>(0, kRoleUins.size());
    if (choice < kRoleUins.size()) return kRoleUins[choice];
    return input.ConsumeRandomLengthString(16);
}

std::string chooseWord(FuzzedDataProvider& input) {
    const auto choice = input.ConsumeIntegralInRange<std::size_t>(0, kArgs.size());
    if (choice < kArgs.size()) return kArgs[choice];
    return input.ConsumeRandomLengthString(40);
}

std::string chooseText(FuzzedDataProvider& input, const CommandTable& commands) {
    if (input.ConsumeBool()) return input.ConsumeRandomLengthString(300);
    const auto& entries = commands.entries();
    std::string text = entries[input.ConsumeIntegralInRange<std::size_t>(0, entries.size() - 1)].name;
    const int words = input.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < words; ++i)
        text += " " + chooseWord(input);
    return text;
}

Settings chooseSettings(FuzzedDataProvider& input) {
    Settings s;
    s.botEnabled = input.ConsumeBool();
    s.relayCommandsWhenBotOff = input.ConsumeBool();
    s.moderateWhenBotOff = input.ConsumeBool();
    s.notifyAdminOfCommands = input.ConsumeBool();
    s.autoAuthorizeNewContacts = input.ConsumeBool();
    s.relayPseudoCommands = input.ConsumeBool();
    s.notifyExit = input.ConsumeBool();
    s.appendNickAndCommands = input.ConsumeBool();
    s.moderatorMayAlwaysLogout = input.ConsumeBool();
    s.autoBanPasswordGuessing = input.ConsumeBool();
    return s;
}

/// Checks what one line did, given the list before it.
void checkLine(const std::string& sender, const std::map<std::string, Contact>& before,
               const std::map<std::string, Contact>& after, const std::vector<Sent>& sent, bool relayed) {
    const auto was = before.find(sender);
    const bool senderBanned = was != before.end() && was->second.flags.banned;
    const bool senderManages =
        was != before.end() && (was->second.flags.isAdmin || was->second.flags.isModerator);
    if (senderBanned) {
        require(before == after && sent.empty(), "a banned sender changes and receives nothing");
        return;
    }
    for (const auto& [uin, contact] : after) {
        const auto old = before.find(uin);
        if (uin == sender || senderManages) continue;
        require(old != before.end(), "only the sender or a manager's target is listed");
        require(!contact.flags.inChat || old->second.flags.inChat,
                "only the sender or a manager's target enters");
        require(!contact.flags.banned || old->second.flags.banned,
                "only the sender or a manager's target is banned");
    }
    for (const auto& [uin, contact] : after) {
        const auto old = before.find(uin);
        if (uin == sender || old == before.end()) continue;
        require(!contact.flags.isAdmin || old->second.flags.isAdmin, "only the sender gains a role");
        require(!contact.flags.isModerator || old->second.flags.isModerator, "only the sender gains a role");
    }
    std::map<std::string, int> relayedTo;
    for (const Sent& message : sent) {
        require(!message.text.empty(), "no empty message");
        if (message.direct) {
            require(message.sender == kBotUin, "the bot answers as itself");
            require(message.recipient == sender || after.contains(message.recipient) ||
                        before.contains(message.recipient),
                    "the bot answers only the sender or a listed contact");
            continue;
        }
        require(relayed && message.sender == sender, "only a declined line is relayed, as its sender's");
        require(message.recipient != sender && message.recipient != kBotUin,
                "never relayed to its sender or the bot");
        const auto member = after.find(message.recipient);
        require(member != after.end() && member->second.flags.inChat, "relayed only to members");
        require(++relayedTo[message.recipient] == 1, "each member gets a relayed line once");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    SettingsStore settings(chooseSettings(input));
    ContactList contacts(fuzz::absentFile("AccList.ini"), std::chrono::milliseconds(1));
    const std::array<std::pair<const char*, const char*>, 6> listed{
        {{kBotUin, "Bot"}, {"301", "Ann"}, {"302", "Adm"}, {"303", "Mod"}, {"304", "Ban"}, {"305", "Lee"}}};
    for (const auto& [uin, nick] : listed)
        static_cast<void>(contacts.add(uin, nick));
    for (const char* uin : {kBotUin, "301", "302", "303"})
        static_cast<void>(contacts.setInChatByUin(uin, true));
    contacts.setAdmin("302", true);
    contacts.setModerator("303", true);
    static_cast<void>(contacts.setBannedByUin("304", true));

    LiveCommandTable commands(defaultCommandTable());
    RecordingSession session;
    test::FakeConsole console;
    BotAccount ownAccount;
    // The panel refresh count at each re-pacing: each must follow a refresh of its own.
    std::vector<int> refreshesAtPacing;
    ChatEngine engine(ChatServices{contacts, settings, session, console, ownAccount,
                                   [&] { refreshesAtPacing.push_back(console.panelRefreshes()); }},
                      commands);

    for (int lines = 0; lines < 64 && input.remaining_bytes() > 0; ++lines) {
        const std::string sender = chooseSender(input);
        const auto table = commands.snapshot();
        const std::string text = chooseText(input, *table);
        const auto before = byUin(contacts.snapshot());
        const std::size_t sentBefore = session.sent.size();
        const std::size_t pacingBefore = refreshesAtPacing.size();

        const bool taken = engine.handleIncomingMessage(sender, text);
        if (!taken) engine.relayToChat(sender, "[12:34:56] " + sender + ": " + text);

        const std::vector<Contact> now = contacts.snapshot();
        fuzz::requireValidContacts(now);
        const auto after = byUin(now);
        checkLine(sender, before, after,
                  {session.sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), session.sent.end()},
                  !taken);
        const auto membersOf = [](const std::map<std::string, Contact>& list) {
            std::vector<std::string> members;
            for (const auto& [uin, contact] : list)
                if (contact.flags.inChat) members.push_back(uin);
            return members;
        };
        if (membersOf(before) != membersOf(after))
            require(refreshesAtPacing.size() > pacingBefore, "a change of membership re-paces");
        const Settings s = settings.snapshot();
        require(s.adminPassword.size() <= 31 && s.moderatorPassword.size() <= 31,
                "passwords fit their fields");
    }
    for (std::size_t i = 0; i < refreshesAtPacing.size(); ++i)
        require(refreshesAtPacing[i] > (i == 0 ? 0 : refreshesAtPacing[i - 1]),
                "the panel is refreshed before each re-pacing");
    require(session.grants.empty() ||
                settings.read([](const Settings& s) { return s.autoAuthorizeNewContacts; }),
            "grants only when asked for");
    return 0;
}
