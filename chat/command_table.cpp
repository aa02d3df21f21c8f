// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/command_table.h"

#include <algorithm>

namespace velmora {

// The space check runs before the empty check, and each check only needs its own condition; so "a
// b" gives NameHasSpace, "" gives NameEmpty, and any other name is accepted.
CommandResult validateCommandName(std::string_view name) {
    // A line break would split the name's line in Commands.ini and could never be typed as
    // one word, so it counts as a space.
    if (name.find_first_of(" \r\n") != std::string_view::npos) return CommandResult::NameHasSpace;
    if (name.empty()) return CommandResult::NameEmpty;
    return CommandResult::Done;
}

CommandResult CommandTable::addCommand(std::uint16_t id, std::string_view name, std::string_view param,
                                       std::string_view about) {
    // An invalid name is reported before any duplicate is looked for.
    if (const auto check = validateCommandName(name); check != CommandResult::Done) return check;
    // The first entry that matches decides, and within one entry the id is looked at first.
    for (const auto& entry : m_entries) {
        // The walk stops at the first entry matching either way; with {5,"in"} then {7,"out"},
        // adding (7,"in") gives NameTaken, not IdTaken.
        if (entry.id == id) return CommandResult::IdTaken;
        if (entry.name == name) return CommandResult::NameTaken;
    }
    // A new entry always starts with its rights flag false and goes after all existing ones.
    m_entries.push_back(CommandEntry{id, false, std::string(name), std::string(param), std::string(about)});
    return CommandResult::Done;
}

// An empty table is reported before the name is checked. The entry with the id may keep its own
// name, since the id test comes first; with {1,"in"},{2,"out"}, renaming 1 to "out" finds the
// target, then hits entry 2 and gives NameTaken with target null.
CommandResult CommandTable::findRenameTarget(std::uint16_t id, std::string_view name, CommandEntry*& target) {
    target = nullptr;
    if (m_entries.empty()) return CommandResult::TableEmpty;
    if (const auto check = validateCommandName(name); check != CommandResult::Done) return check;
    for (auto& entry : m_entries) {
        if (entry.id == id) {
            target = &entry;
        } else if (entry.name == name) {
            // Another entry holding the name stops the walk, found target or not.
            target = nullptr;
            return CommandResult::NameTaken;
        }
    }
    return target ? CommandResult::Done : CommandResult::NoSuchId;
}

CommandResult CommandTable::renameCommand(std::uint16_t id, std::string_view name) {
    CommandEntry* target = nullptr;
    const auto result = findRenameTarget(id, name, target);
    // On any other result the entry keeps its old name.
    if (result == CommandResult::Done) target->name = name;
    return result;
}

CommandResult CommandTable::updateCommand(std::uint16_t id, std::string_view name, std::string_view param,
                                          std::string_view about) {
    CommandEntry* target = nullptr;
    const auto result = findRenameTarget(id, name, target);
    // All three fields change together or none does.
    if (result == CommandResult::Done) {
        target->name = name;
        target->param = param;
        target->about = about;
    }
    return result;
}

CommandResult CommandTable::setCommandRights(std::uint16_t id, bool value) {
    // An empty table gives TableEmpty rather than NoSuchId, as in findRenameTarget.
    if (m_entries.empty()) return CommandResult::TableEmpty;
    auto it = std::ranges::find(m_entries, id, &CommandEntry::id);
    if (it == m_entries.end()) return CommandResult::NoSuchId;
    it->rights = value;
    return CommandResult::Done;
}

// Returns the first entry with the id, or null when there is none.
const CommandEntry* CommandTable::entryById(std::uint16_t id) const {
    auto it = std::ranges::find(m_entries, id, &CommandEntry::id);
    return it == m_entries.end() ? nullptr : &*it;
}

bool CommandTable::commandRights(std::uint16_t id) const {
    const auto* entry = entryById(id);
    // An unknown id gives false, the same answer as an entry whose right is off.
    return entry && entry->rights;
}

std::uint16_t CommandTable::findCommand(std::string_view name) const {
    auto it = std::ranges::find(m_entries, name, &CommandEntry::name);
    // Names match exactly, byte for byte; no match gives 0.
    return it == m_entries.end() ? 0 : it->id;
}

std::string CommandTable::commandName(std::uint16_t id) const {
    const auto* entry = entryById(id);
    // An unknown id and an entry with an empty name both give an empty string; the same holds for
    // the param and about texts below.
    return entry ? entry->name : std::string();
}

std::string CommandTable::commandParam(std::uint16_t id) const {
    const auto* entry = entryById(id);
    return entry ? entry->param : std::string();
}

std::string CommandTable::commandAbout(std::uint16_t id) const {
    const auto* entry = entryById(id);
    return entry ? entry->about : std::string();
}

void CommandTable::clearTable() { m_entries.clear(); }

CommandTable copyTable(const CommandTable& source) {
    CommandTable copy;
    // The rights flags are copied along with the names and texts.
    copy.m_entries = source.m_entries;
    return copy;
}

} // namespace velmora
