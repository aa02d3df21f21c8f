// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/command_grid.h"

#include <QTableWidget>

#include <filesystem>

class QMenu;

namespace velmora {

/// The settings dialog's page "Команды": the command grid with columns "id", "M", "Команда"
/// and "Описание". Only names are edited; a name is applied when the editing of its cell
/// ends, a double click sets or clears "M", Esc brings back the name the editing began with,
/// and the context menu marks, unmarks and restores. `CommandGrid` decides; this shows it.
class CommandGridView : public QTableWidget {
    Q_OBJECT

  public:
    /// `commandsFile` is what "Восстановить из файла" reads.
    CommandGridView(std::filesystem::path commandsFile, QWidget* parent = nullptr);

    /// A fresh working copy of `live`; the current cell is the first name.
    void load(const CommandTable& live);
    /// Ends an editing still in progress (its name is applied), then gives the working copy
    /// with the marks as rights.
    [[nodiscard]] CommandTable finishedTable();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showRows();
    void showRow(int row);
    void warnLater(const std::optional<std::string>& warning);

    std::filesystem::path m_commandsFile;
    CommandGrid m_grid;
    QMenu* m_menu;
};

} // namespace velmora
