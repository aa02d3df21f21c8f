// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_grid.h"

#include "chat/commands_file.h"
#include "chat/default_commands.h"
#include "common/cp1251.h"

#include <algorithm>
#include <limits>

namespace velmora {
namespace {

std::string refusalText(CommandResult result, const std::string& name) {
    switch (result) {
    case CommandResult::NameTaken:
        return name + cp1251::fromUtf8("\r\nТакая команда уже есть в списке!\r\nИзмените имя команды.");
    case CommandResult::NameHasSpace:
        return name + cp1251::fromUtf8("\r\nКоманда не может содержать пробел!");
    case CommandResult::NameEmpty:
        return cp1251::fromUtf8("\r\nПустая команда!");
    default:
        return name + cp1251::fromUtf8("\r\nОшибка при изменении команды.");
    }
}

} // namespace

std::string commandGridWarningCaption() { return cp1251::fromUtf8("Изменение невозможно"); }

void CommandGrid::load(const CommandTable& live) {
    m_working = copyTable(live);
    m_rows.clear();
    for (const CommandEntry& entry : m_working.entries())
        m_rows.push_back(CommandGridRow{entry.id, entry.rights, entry.name, entry.about});
    m_editRow.reset();
    m_editStartText.clear();
}

void CommandGrid::editingStarted(std::size_t row) {
    if (row >= m_rows.size()) return;
    m_editRow = row;
    m_editStartText = m_rows[row].name;
}

std::optional<std::string> CommandGrid::editingEnded(std::size_t row, const std::string& text) {
    if (row >= m_rows.size()) return std::nullopt;
    const std::uint16_t id = m_rows[row].id;
    const CommandResult result = m_working.renameCommand(id, text);
    if (result == CommandResult::Done) {
        m_rows[row].name = text;
        return std::nullopt;
    }
    if (result == CommandResult::TableEmpty) return std::nullopt;
    // The row shows the name the working copy kept: the one the editing began with.
    if (std::string kept = m_working.commandName(id); !kept.empty()) m_rows[row].name = std::move(kept);
    return refusalText(result, text);
}

std::optional<std::string> CommandGrid::escapePressed(std::size_t row) {
    // The name an editing began with belongs to its row; another row has nothing to restore.
    if (m_editRow != row) return std::nullopt;
    return editingEnded(row, m_editStartText);
}

void CommandGrid::toggleMark(std::size_t row) {
    if (row < m_rows.size()) m_rows[row].marked = !m_rows[row].marked;
}

void CommandGrid::markAll(bool marked) {
    for (CommandGridRow& row : m_rows)
        row.marked = marked;
}

void CommandGrid::restoreFromFile(const std::filesystem::path& commandsFile) {
    const auto lastId = static_cast<std::uint16_t>(
        std::min<std::size_t>(m_rows.size(), std::numeric_limits<std::uint16_t>::max()));
    for (const StoredCommandText& stored : readStoredCommandTexts(commandsFile, lastId)) {
        // The description comes with the name: both stay when the working copy refuses the name.
        static_cast<void>(
            m_working.updateCommand(stored.id, stored.name, m_working.commandParam(stored.id), stored.about));
    }
    showTableTexts();
}

void CommandGrid::restoreDefaults() {
    // Built whole rather than entry by entry, so that names swapped between commands come
    // back too (one by one, each built-in name would still be taken by the other command).
    CommandTable restored = defaultCommandTable();
    for (const CommandEntry& entry : m_working.entries())
        static_cast<void>(restored.setCommandRights(entry.id, entry.rights));
    m_working = std::move(restored);
    showTableTexts();
}

CommandTable CommandGrid::finishedTable() const {
    CommandTable finished = copyTable(m_working);
    for (const CommandGridRow& row : m_rows)
        static_cast<void>(finished.setCommandRights(row.id, row.marked));
    return finished;
}

void CommandGrid::showTableTexts() {
    for (CommandGridRow& row : m_rows) {
        row.name = m_working.commandName(row.id);
        row.about = m_working.commandAbout(row.id);
    }
}

} // namespace velmora
