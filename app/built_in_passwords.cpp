// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/built_in_passwords.h"

#include "chat/command_table.h"
#include "chat/commands/command_ids.h"
#include "common/cp1251.h"

namespace velmora {

// Builds the warning by comparing each password with the one a default-constructed Settings holds.
// The opening sentence depends on which passwords match. The chat command names from the table
// follow, then the dialog route, then one command-line option per built-in password. For example,
// with only the administrator password built-in and its command named A, the line ends "Смените
// его: A в чате, «Опции» > «Настройки» в окне программы или velmora-account --admin-password
// ПАРОЛЬ." An empty name leaves the chat part out.
std::optional<std::string> builtInPasswordWarning(const Settings& settings, const CommandTable& commands) {
    const Settings builtIn;
    const bool admin = settings.adminPassword == builtIn.adminPassword;
    const bool moderator = settings.moderatorPassword == builtIn.moderatorPassword;
    if (!admin && !moderator) return std::nullopt;

    std::string line;
    if (admin && moderator)
        line = cp1251::fromUtf8(
            "Внимание: пароли администратора и модератора встроенные, их знает каждый. Смените их: ");
    else if (admin)
        line =
            cp1251::fromUtf8("Внимание: пароль администратора встроенный, его знает каждый. Смените его: ");
    else
        line = cp1251::fromUtf8("Внимание: пароль модератора встроенный, его знает каждый. Смените его: ");

    // The commands may be renamed or missing in Commands.ini; a missing one is not offered.
    const std::string adminCommand =
        admin ? commands.commandName(idOf(CommandId::AdminPassword)) : std::string();
    const std::string moderatorCommand =
        moderator ? commands.commandName(idOf(CommandId::ModeratorPassword)) : std::string();
    // " и " joins the two names only when both are present. Otherwise the concatenation gives
    // whichever name exists, or an empty string.
    const std::string chatCommands = adminCommand.empty() || moderatorCommand.empty()
                                         ? adminCommand + moderatorCommand
                                         : adminCommand + cp1251::fromUtf8(" и ") + moderatorCommand;
    if (!chatCommands.empty()) line += chatCommands + cp1251::fromUtf8(" в чате, ");

    line += cp1251::fromUtf8("«Опции» > «Настройки» в окне программы или velmora-account");
    if (admin) line += cp1251::fromUtf8(" --admin-password ПАРОЛЬ");
    if (moderator) line += cp1251::fromUtf8(" --moderator-password ПАРОЛЬ");
    return line + ".";
}

} // namespace velmora
