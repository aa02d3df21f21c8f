// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/help_command.h"

#include "chat/commands/command_context.h"

#include <cstdint>
#include <string>

namespace velmora {
namespace {

// An id with no entry gives " - " with an empty name and description; the space before the hint is
// added only when the hint is non-empty.
std::string helpLine(const CommandTable& commands, CommandId command) {
    const std::uint16_t id = idOf(command);
    std::string line = commands.commandName(id);
    const std::string param = commands.commandParam(id);
    if (!param.empty()) line += " " + param;
    return line + " - " + commands.commandAbout(id);
}

} // namespace

void sendHelp(const CommandContext& line) {
    // While the bot is off an ordinary contact never gets here: the first gate stops it.
    const CommandTable& commands = line.commands();
    std::string help = helpLine(commands, CommandId::In);
    const auto append = [&](CommandId id) { help += "\r\n" + helpLine(commands, id); };
    append(CommandId::Out);
    append(CommandId::Chat);
    append(CommandId::Login);
    if (line.senderIsAdmin()) {
        // Walks the ids 5 to 29 in number order, which covers every command from /logout to /apwd
        // because the ids run without gaps.
        for (auto id = idOf(CommandId::Logout); id <= idOf(CommandId::AdminPassword); ++id)
            append(static_cast<CommandId>(id));
    } else if (line.senderIsModerator()) {
        // A moderator always sees /logout, whatever its right; of the ids 6 to 28 only the entries
        // with the right set are listed, and /apwd never.
        append(CommandId::Logout);
        for (auto id = idOf(CommandId::HistoryOn); id <= idOf(CommandId::ModeratorPassword); ++id)
            if (commands.commandRights(id)) append(static_cast<CommandId>(id));
    }
    append(CommandId::Help);
    line.reply(help);
}

} // namespace velmora
