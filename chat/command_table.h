// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// Result of the operations that change a command table. The numbers are fixed: the
/// settings dialog picks its warning by them.
enum class CommandResult : int {
    Done = 0,         ///< the change was made
    TableEmpty = 1,   ///< the table holds no entry
    NameTaken = 2,    ///< another entry already has this name
    NoSuchId = 3,     ///< no entry has this id
    IdTaken = 4,      ///< an entry with this id exists already (adding only)
    NameHasSpace = 5, ///< the name contains a space or a line break (CR or LF)
    NameEmpty = 6,    ///< the name is empty
};

/// One chat command: a fixed id the program's logic is bound to, and the texts and the
/// moderator right that the operator may change. Texts are Windows-1251 bytes.
struct CommandEntry {
    std::uint16_t id = 0;
    bool rights = false; ///< moderators may run the command (administrators always may)
    std::string name;    ///< the word a user types, with its leading "/"; unique, no space
    std::string param;   ///< hint shown after the name in the help list; may be empty
    std::string about;   ///< description shown in the help list

    friend bool operator==(const CommandEntry&, const CommandEntry&) = default;
};

/// The chat commands in insertion order. Names are unique, never empty and hold no space;
/// ids are unique. Copies are made only on purpose, through `copyTable`.
class CommandTable {
  public:
    CommandTable() = default;
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;
    CommandTable(CommandTable&&) noexcept = default;
    CommandTable& operator=(CommandTable&&) noexcept = default;

    /// Appends an entry with `rights` false. Fails with NameHasSpace, NameEmpty, or, by
    /// the first entry that matches, IdTaken or NameTaken.
    [[nodiscard]] CommandResult addCommand(std::uint16_t id, std::string_view name, std::string_view param,
                                           std::string_view about);
    /// Renames the entry with `id`; giving it its own name succeeds. Fails with TableEmpty,
    /// NameHasSpace, NameEmpty, NameTaken or NoSuchId.
    [[nodiscard]] CommandResult renameCommand(std::uint16_t id, std::string_view name);
    /// As `renameCommand`, and on success replaces param and about too (unchecked).
    [[nodiscard]] CommandResult updateCommand(std::uint16_t id, std::string_view name, std::string_view param,
                                              std::string_view about);
    /// Sets the moderator right; fails with TableEmpty or NoSuchId.
    [[nodiscard]] CommandResult setCommandRights(std::uint16_t id, bool value);

    /// The moderator right; false when no entry has the id.
    [[nodiscard]] bool commandRights(std::uint16_t id) const;
    /// The id of the first entry whose name equals `name` exactly (case-sensitive); 0 when none.
    [[nodiscard]] std::uint16_t findCommand(std::string_view name) const;
    /// The entry's name; empty when no entry has the id.
    [[nodiscard]] std::string commandName(std::uint16_t id) const;
    /// The entry's parameter hint; empty when no entry has the id.
    [[nodiscard]] std::string commandParam(std::uint16_t id) const;
    /// The entry's description; empty when no entry has the id.
    [[nodiscard]] std::string commandAbout(std::uint16_t id) const;

    /// Every entry in table order.
    [[nodiscard]] std::span<const CommandEntry> entries() const { return m_entries; }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }

    /// Removes every entry.
    void clearTable();

    // The one place where a table is copied.
    friend CommandTable copyTable(const CommandTable& source);

  private:
    [[nodiscard]] const CommandEntry* entryById(std::uint16_t id) const;
    [[nodiscard]] CommandResult findRenameTarget(std::uint16_t id, std::string_view name,
                                                 CommandEntry*& target);

    std::vector<CommandEntry> m_entries;
};

/// A new table with a copy of every entry of `source`, in the same order.
[[nodiscard]] CommandTable copyTable(const CommandTable& source);

/// The name check shared by adding, renaming and updating: NameHasSpace (a space, CR or LF
/// in it), NameEmpty, or Done for a usable name.
[[nodiscard]] CommandResult validateCommandName(std::string_view name);

} // namespace velmora
