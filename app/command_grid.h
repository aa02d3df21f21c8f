// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/command_table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// Caption of the grid's warnings ("Изменение невозможно"), Windows-1251.
[[nodiscard]] std::string commandGridWarningCaption();

/// One row of the command grid as it shows: the id, "V" in column "M" when `marked`, the
/// name and the description. Texts are Windows-1251 bytes.
struct CommandGridRow {
    std::uint16_t id = 0;
    bool marked = false;
    std::string name;
    std::string about;

    bool operator==(const CommandGridRow&) const = default;
};

/// The settings dialog's command grid without the widget: a working copy of the command
/// table that the grid edits, and the rows it shows. A row's name and description always
/// show what the working copy holds; the marks are applied to it only by `finishedTable`.
class CommandGrid {
  public:
    /// A fresh working copy of `live`, one row per entry in table order.
    void load(const CommandTable& live);

    [[nodiscard]] const std::vector<CommandGridRow>& rows() const { return m_rows; }

    /// The editor of a row's name cell opened.
    void editingStarted(std::size_t row);
    /// The editing of a row's name cell ended with `text`: the name is applied to the working
    /// copy. A refused name gives the warning to show, and the row shows again the name the
    /// working copy kept (the one the editing began with).
    [[nodiscard]] std::optional<std::string> editingEnded(std::size_t row, const std::string& text);
    /// Esc outside the editor: the row gets back the name its last editing began with, when
    /// that editing was on this row; a warning when that name is refused now.
    [[nodiscard]] std::optional<std::string> escapePressed(std::size_t row);

    /// Double click: "V" in column "M" of the row goes or comes.
    void toggleMark(std::size_t row);
    /// "Выбрать все команды" (true) and "Отменить все команды" (false).
    void markAll(bool marked);
    /// "Восстановить из файла": each id up to the file's count takes the stored name and
    /// description where the working copy accepts the name, in id order.
    void restoreFromFile(const std::filesystem::path& commandsFile);
    /// "Восстановить стандартные": every built-in command gets its built-in name, param and
    /// description; the marks stay.
    void restoreDefaults();

    /// The working copy with each row's mark as its moderator right: the table OK puts in force.
    [[nodiscard]] CommandTable finishedTable() const;

  private:
    void showTableTexts();

    CommandTable m_working;
    std::vector<CommandGridRow> m_rows;
    std::optional<std::size_t> m_editRow; ///< the row whose editing began last
    std::string m_editStartText;          ///< the name that editing began with
};

} // namespace velmora
