// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/default_commands.h"

#include "common/cp1251.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora {
namespace {

// One built-in command as written in this source. `name` is used byte for byte, while `param` and
// `about` are UTF-8 and are converted to Windows-1251 when the entries are built.
struct BuiltInCommand {
    std::uint16_t id;
    std::string_view name;
    std::string_view param; // UTF-8 source text
    std::string_view about; // UTF-8 source text
};

// The hint "UIN" of /banlist stands although the command takes no argument; the help list
// shows it like any other hint.
constexpr std::array<BuiltInCommand, 30> kBuiltInCommands{{
    {1, "/in", "ник", "вход в чат/сменить ник"},
    {2, "/out", "", "выход из чата"},
    {3, "/chat", "", "список присутствующих в чате"},
    {4, "/login", "пароль", "доступ к управлению чатом"},
    {5, "/logout", "", "выйти из управления чатом"},
    {6, "/histon", "", "вкл. сохранение истории чата"},
    {7, "/histoff", "", "откл. сохранение истории чата"},
    {8, "/syson", "", "вкл. сохр. сист. сообщ. в истории"},
    {9, "/sysoff", "", "откл. сохр. сист. сообщ. в истории"},
    {10, "/sayon", "", "вкл. уведомление о выходе"},
    {11, "/sayoff", "", "откл. уведомление о выходе"},
    {12, "/exton", "", "вкл. режим экстрим"},
    {13, "/extoff", "", "откл. режим экстрим"},
    {14, "/psevon", "", "вкл. рассылку псевдокоманд"},
    {15, "/psevoff", "", "откл. рассылку псевдокоманд"},
    {16, "/admon", "", "вкл. уведомление о вып. команды"},
    {17, "/admoff", "", "откл. уведомление о вып. команды"},
    {18, "/on", "", "вкл. бот чата"},
    {19, "/off", "", "откл. бот чата"},
    {20, "/opt", "", "настройки чата"},
    {21, "/online", "", "список онлайн контактов"},
    {22, "/add", "UIN", "добавить контакт в чат"},
    {23, "/sub", "UIN", "удалить контакт из чата"},
    {24, "/kick", "UIN", "кикнуть указанный UIN"},
    {25, "/ban", "UIN", "забанить указанный UIN"},
    {26, "/unban", "UIN", "разбанить указанный UIN"},
    {27, "/banlist", "UIN", "список забаненных контактов"},
    {28, "/mpwd", "пароль", "сменить пароль модератора"},
    {29, "/apwd", "пароль", "сменить пароль администратора"},
    {30, "/?", "", "список доступных команд"},
}};

} // namespace

// Builds one CommandEntry per array row, in array order, so the ids run from 1 to 30. Every rights
// flag is false, and an empty param such as that of /out stays empty after conversion.
std::vector<CommandEntry> defaultCommands() {
    std::vector<CommandEntry> out;
    out.reserve(kBuiltInCommands.size());
    for (const auto& command : kBuiltInCommands) {
        // Every built-in name is plain ASCII, so it is copied without conversion. The Russian
        // texts go through fromUtf8; for example, the three-letter param of /in becomes three
        // Windows-1251 bytes.
        out.push_back(CommandEntry{command.id, false, std::string(command.name),
                                   cp1251::fromUtf8(command.param), cp1251::fromUtf8(command.about)});
    }
    return out;
}

// Goes through defaultCommands rather than the array, so the table gets the same converted texts.
// Only addCommand is called here, and setCommandRights is not.
CommandTable defaultCommandTable() {
    CommandTable table;
    for (const auto& command : defaultCommands()) {
        // The built-in names and ids are unique and valid, so every add succeeds.
        static_cast<void>(table.addCommand(command.id, command.name, command.param, command.about));
    }
    return table;
}

} // namespace velmora
