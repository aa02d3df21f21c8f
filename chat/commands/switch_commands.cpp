// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/switch_commands.h"

#include "chat/chat_texts.h"
#include "chat/commands/command_context.h"
#include "common/cp1251.h"

#include <array>
#include <string>
#include <string_view>

namespace velmora {
namespace {

using cp1251::fromUtf8;
namespace texts = chat_texts;

// How a switch confirms itself: Notify goes through line.notify, Always through line.reply to the
// sender, and Never sends nothing. runSwitch picks the branch from the row.
enum class Confirm {
    Notify, ///< only while the administrators are told about their commands
    Always, ///< /admon: notices are on from now on
    Never,  ///< /admoff: notices are off from now on
};

// One row per switch command. The command with `id` stores `value` into the Settings member that
// `field` points to, then confirms with `text` in the way `confirm` says.
struct Switch {
    CommandId id;
    bool Settings::*field;
    bool value;
    Confirm confirm;
    std::string_view text;
    /// Where set, the reply names the exit command between `text` and this.
    std::string_view afterExitName = {};
};

// Rows come in pairs that write opposite values into one field. /sayon and /sayoff share
// kAfterCommand as `text` and differ only in `afterExitName`. /admoff has an empty text because it
// never replies.
constexpr std::array<Switch, 12> kSwitches{{
    {CommandId::HistoryOn, &Settings::saveChatHistory, true, Confirm::Notify, texts::kChatHistoryOn},
    {CommandId::HistoryOff, &Settings::saveChatHistory, false, Confirm::Notify, texts::kChatHistoryOff},
    {CommandId::SystemHistoryOn, &Settings::saveSystemHistory, true, Confirm::Notify,
     texts::kSystemHistoryOn},
    {CommandId::SystemHistoryOff, &Settings::saveSystemHistory, false, Confirm::Notify,
     texts::kSystemHistoryOff},
    {CommandId::SayOn, &Settings::notifyExit, true, Confirm::Notify, texts::kAfterCommand,
     texts::kExitNotified},
    {CommandId::SayOff, &Settings::notifyExit, false, Confirm::Notify, texts::kAfterCommand,
     texts::kExitNotNotified},
    {CommandId::PseudoOn, &Settings::relayPseudoCommands, true, Confirm::Notify, texts::kPseudoCommandsOn},
    {CommandId::PseudoOff, &Settings::relayPseudoCommands, false, Confirm::Notify, texts::kPseudoCommandsOff},
    {CommandId::AdminNoticesOn, &Settings::notifyAdminOfCommands, true, Confirm::Always,
     texts::kAdminNoticesOn},
    {CommandId::AdminNoticesOff, &Settings::notifyAdminOfCommands, false, Confirm::Never, {}},
    {CommandId::BotOn, &Settings::botEnabled, true, Confirm::Notify, texts::kBotOn},
    {CommandId::BotOff, &Settings::botEnabled, false, Confirm::Notify, texts::kBotOff},
}};

// Searches the 12 rows one by one. An id with no row gives nullptr, and runSwitch then neither
// changes a setting nor replies.
const Switch* findSwitch(CommandId id) {
    for (const Switch& entry : kSwitches)
        if (entry.id == id) return &entry;
    return nullptr;
}

// One line of the /opt report: a CRLF, then the label converted from UTF-8, then kOptionOn or
// kOptionOff appended without conversion.
std::string optionLine(std::string_view label, bool on) {
    return "\r\n" + fromUtf8(label) + std::string(on ? texts::kOptionOn : texts::kOptionOff);
}

} // namespace

void runSwitch(const CommandContext& line, CommandId id) {
    // A sender who is not a manager gets no reply and changes nothing.
    if (!line.senderIsManager()) return;
    // /exton and /extoff have no setting of their own.
    const Switch* entry = findSwitch(id);
    if (!entry) return;
    // The lambda writes through the member pointer; for example, the /sayoff row stores false into
    // notifyExit. The write happens even when the row's confirm is Never.
    line.updateSettings([entry](Settings& settings) { settings.*(entry->field) = entry->value; });

    std::string reply = fromUtf8(entry->text);
    // For /sayon the reply is kAfterCommand, then the name line.commandName gives for the /out
    // command, then kExitNotified. A renamed /out therefore shows up under its new name.
    if (!entry->afterExitName.empty())
        reply += line.commandName(CommandId::Out) + fromUtf8(entry->afterExitName);
    switch (entry->confirm) {
    case Confirm::Notify:
        line.notify(reply);
        break;
    case Confirm::Always:
        line.reply(reply);
        break;
    case Confirm::Never:
        break;
    }
}

// Managers only. The reply is the header followed by nine option lines in the fixed order below,
// all read through the one settings reference taken at the start.
void reportOptions(const CommandContext& line) {
    if (!line.senderIsManager()) return;
    const Settings& s = line.settings();
    // "Экстримальный режим" has always shown the slow chat speed.
    line.reply(fromUtf8(texts::kOptionsHeader) + optionLine(texts::kOptionSavePassword, s.savePassword) +
               optionLine(texts::kOptionReconnect, s.reconnectOnLoss) +
               optionLine(texts::kOptionChatHistory, s.saveChatHistory) +
               optionLine(texts::kOptionSystemHistory, s.saveSystemHistory) +
               optionLine(texts::kOptionExtreme, s.chatSpeedSlow) +
               optionLine(texts::kOptionBot, s.botEnabled) +
               optionLine(texts::kOptionExitNotice, s.notifyExit) +
               optionLine(texts::kOptionBannedMessages, s.showBannedMessages) +
               optionLine(texts::kOptionAdminNotices, s.notifyAdminOfCommands));
}

} // namespace velmora
