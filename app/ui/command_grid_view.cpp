// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/command_grid_view.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/window_bridge.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <utility>

namespace velmora {
namespace {

// The column indices follow the order of the header labels set in the constructor.
enum Column { IdColumn = 0, MarkColumn = 1, NameColumn = 2, AboutColumn = 3 };
// Widths are in pixels, per column. The mark column's 12 is narrower than the header's default
// minimum section size, which is why the constructor lowers that minimum.
constexpr std::array<int, 4> kColumnWidths{20, 12, 50, 190};
// This text fills the "M" cell of a marked row; an unmarked row's cell is empty.
const QString kMark = QStringLiteral("V");

/// The name column's editor: reports when an editing begins and hands the text it ends with
/// to the grid instead of writing it into the cell.
class NameDelegate : public QStyledItemDelegate {
  public:
    NameDelegate(std::function<void(int row)> started, std::function<void(int row, const QString&)> ended,
                 QObject* parent)
        : QStyledItemDelegate(parent), m_started(std::move(started)), m_ended(std::move(ended)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The grid is told the row before the editor exists, so it can remember the name this
        // editing began with.
        m_started(index.row());
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The model is ignored, so the typed text is never written into the cell. Only a QLineEdit
    // editor reports its text; any other editor is ignored.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) m_ended(index.row(), line->text());
    }

  private:
    std::function<void(int)> m_started;
    std::function<void(int, const QString&)> m_ended;
};

// The returned item has no owner until setItem hands it to the table.
QTableWidgetItem* cell(Qt::ItemFlags flags) {
    auto* item = new QTableWidgetItem;
    item->setFlags(flags);
    return item;
}

} // namespace

// The table starts with no rows and one column per entry in kColumnWidths, which is 4.
CommandGridView::CommandGridView(std::filesystem::path commandsFile, QWidget* parent)
    : QTableWidget(0, static_cast<int>(kColumnWidths.size()), parent),
      m_commandsFile(std::move(commandsFile)), m_menu(new QMenu(this)) {
    setObjectName("commandGrid");
    setHorizontalHeaderLabels(
        {QStringLiteral("id"), QStringLiteral("M"), QStringLiteral("Команда"), QStringLiteral("Описание")});
    horizontalHeader()->setMinimumSectionSize(kColumnWidths[MarkColumn]);
    for (std::size_t column = 0; column < kColumnWidths.size(); ++column)
        setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A double click is the mark's, so editing starts by typing, F2 or a click on the current name.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setItemDelegateForColumn(
        NameColumn,
        new NameDelegate([this](int row) { m_grid.editingStarted(static_cast<std::size_t>(row)); },
                         [this](int row, const QString& text) {
                             // The row is redrawn from the grid, so the cell shows the name the
                             // grid kept, whatever that is. Any warning waits until the editor has
                             // closed.
                             warnLater(m_grid.editingEnded(static_cast<std::size_t>(row), toCp1251(text)));
                             showRow(row);
                         },
                         this));

    // Only names are edited: another column's cell hands the current cell to the row's name.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // currentCellChanged reports -1 for the row when there is no current cell. The call below
        // fires the signal again with NameColumn, which passes this check, so it does not loop.
        if (row >= 0 && column != NameColumn) setCurrentCell(row, NameColumn);
    });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click with no current row does nothing.
        if (currentRow() < 0) return;
        m_grid.toggleMark(static_cast<std::size_t>(currentRow()));
        showRow(currentRow());
    });

    // Each menu action runs its grid call and then redraws every row, since these calls may change
    // any row or the number of rows.
    const auto addAction = [this](const QString& text, const char* name, std::function<void()> act) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, act = std::move(act)] {
            act();
            showRows();
        });
    };
    addAction(QStringLiteral("Выбрать все команды"), "markAllItem", [this] { m_grid.markAll(true); });
    addAction(QStringLiteral("Отменить все команды"), "unmarkAllItem", [this] { m_grid.markAll(false); });
    addAction(QStringLiteral("Восстановить из файла"), "restoreFromFileItem",
              [this] { m_grid.restoreFromFile(m_commandsFile); });
    addAction(QStringLiteral("Восстановить стандартные"), "restoreDefaultsItem",
              [this] { m_grid.restoreDefaults(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(viewport()->mapToGlobal(at)); });
}

void CommandGridView::load(const CommandTable& live) {
    // The working copy is replaced first; showRows then resizes the table to it. The current cell
    // is set only when there is at least one row.
    m_grid.load(live);
    showRows();
    if (rowCount() > 0) setCurrentCell(0, NameColumn);
}

CommandTable CommandGridView::finishedTable() {
    // With an editor still open, commitData makes NameDelegate::setModelData run, so the typed
    // name reaches editingEnded before the table is taken. Without this step the typed name would
    // be lost.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            emit itemDelegateForColumn(NameColumn)->commitData(editor);
            emit itemDelegateForColumn(NameColumn)->closeEditor(editor);
        }
    }
    return m_grid.finishedTable();
}

void CommandGridView::keyPressEvent(QKeyEvent* event) {
    // Esc in the editor is the editor's own (it drops the typed text); outside it the row gets
    // back the name its editing began with, and the dialog does not take Esc as "Отмена".
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
        // Accepting the event keeps it from reaching the dialog.
        event->accept();
        if (currentRow() < 0) return;
        // escapePressed may return a warning; the row is redrawn either way to show the name the
        // grid restored.
        warnLater(m_grid.escapePressed(static_cast<std::size_t>(currentRow())));
        showRow(currentRow());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CommandGridView::showRows() {
    const auto& rows = m_grid.rows();
    // setRowCount drops the extra rows with their items and adds empty rows at the end.
    setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rowCount(); ++row) {
        // Only new rows lack items; existing rows keep theirs and have only their texts reset by
        // showRow.
        if (!item(row, IdColumn)) {
            const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            setItem(row, IdColumn, cell(shown));
            setItem(row, MarkColumn, cell(shown));
            // Only the name cell is editable, which agrees with the edit triggers and the
            // name-only delegate.
            setItem(row, NameColumn, cell(shown | Qt::ItemIsEditable));
            setItem(row, AboutColumn, cell(shown));
        }
        showRow(row);
    }
}

void CommandGridView::showRow(int row) {
    const auto& rows = m_grid.rows();
    // A row out of range, or one whose items showRows has not yet made, is left alone.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || !item(row, IdColumn)) return;
    const CommandGridRow& shown = rows[static_cast<std::size_t>(row)];
    item(row, IdColumn)->setText(QString::number(shown.id));
    item(row, MarkColumn)->setText(shown.marked ? kMark : QString());
    item(row, NameColumn)->setText(fromCp1251(shown.name));
    item(row, AboutColumn)->setText(fromCp1251(shown.about));
}

void CommandGridView::warnLater(const std::optional<std::string>& warning) {
    if (!warning) return;
    // Shown once the editor has closed: a box opened while it commits would take its focus and
    // make it commit again.
    QMetaObject::invokeMethod(
        this,
        [this, text = screenText(*warning)] {
            auto* box = new QMessageBox(QMessageBox::Warning, fromCp1251(commandGridWarningCaption()), text,
                                        QMessageBox::Ok, this);
            box->setObjectName("commandWarning");
            // open() shows the box without a nested event loop, and WA_DeleteOnClose frees it when
            // it closes.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        Qt::QueuedConnection);
}

} // namespace velmora
