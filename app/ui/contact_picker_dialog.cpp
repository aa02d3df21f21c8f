// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/contact_picker_dialog.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/core_host.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace velmora {
namespace {

// Besides setting the column widths, these two values fix the grid's width in the constructor, so
// both columns fit without a horizontal scroll bar.
constexpr int kUinColumnWidth = 80;
constexpr int kNickColumnWidth = 145;

// Each cell can be selected but not edited. Its text is decoded from CP1251, and the grid owns the
// item once setItem takes it.
QTableWidgetItem* cell(const std::string& cp1251) {
    auto* item = new QTableWidgetItem(fromCp1251(cp1251));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

ContactPickerDialog::ContactPickerDialog(CoreHost& core, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_core(core),
      m_grid(new QTableWidget(1, 2, this)),
      m_onlineOnly(new QCheckBox(QStringLiteral("Показывать только тех, кто в сети (on-line)"), this)),
      m_hintTop(new QLabel(QStringLiteral("Двойной клик левой клавишей"), this)),
      m_hintBottom(new QLabel(QStringLiteral("мышки для выбора."), this)) {
    setObjectName("contactPicker");
    setWindowTitle(QStringLiteral("Список контактов"));
    m_grid->setObjectName("contactGrid");
    m_grid->setHorizontalHeaderLabels({QStringLiteral("UIN"), QStringLiteral("Ник")});
    m_grid->setColumnWidth(0, kUinColumnWidth);
    m_grid->setColumnWidth(1, kNickColumnWidth);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // For example, the width is 80 + 145 plus two frame widths plus the scroll bar's width. That
    // bar is always shown, so its width is always taken.
    m_grid->setFixedWidth(kUinColumnWidth + kNickColumnWidth + 2 * m_grid->frameWidth() +
                          m_grid->verticalScrollBar()->sizeHint().width());
    // The filter sees the grid's key presses before the table handles them, so Space, Enter and
    // Escape never reach the table's own navigation.
    m_grid->installEventFilter(this);
    m_onlineOnly->setObjectName("onlineOnlyBox");
    m_hintTop->setObjectName("hintTop");
    m_hintBottom->setObjectName("hintBottom");
    m_hintTop->hide();
    m_hintBottom->hide();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    // OK goes through reject, so the core's picker is closed as well, not just the window.
    connect(ok, &QPushButton::clicked, this, &ContactPickerDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    connect(m_onlineOnly, &QCheckBox::clicked, this, [this](bool onlineOnly) {
        // The core rebuilds the listing with the new filter and sends it back; the window redraws
        // only when that answer arrives.
        m_core.ask([onlineOnly](Application& app) { return app.dialogs().picker().refill(onlineOnly); }, this,
                   [this](const PickerView& view) { showView(view); });
    });

    auto* bottom = new QHBoxLayout;
    auto* hints = new QVBoxLayout;
    hints->setSpacing(0);
    hints->addWidget(m_hintTop);
    hints->addWidget(m_hintBottom);
    bottom->addLayout(hints);
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_onlineOnly);
    layout->addLayout(bottom);
    // The hints take their room whether shown or not, so the window keeps its size.
    for (QLabel* hint : {m_hintTop, m_hintBottom}) {
        QSizePolicy policy = hint->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        hint->setSizePolicy(policy);
    }
    // Only the height is fixed at 360; the width comes from the layout, which the fixed grid width
    // decides.
    setFixedSize(sizeHint().width(), 360);
}

void ContactPickerDialog::openIn(PickerMode mode) {
    // The filter's state is read on the window thread and sent along with the mode. The window
    // shows only after the listing is back, so it never appears with stale rows.
    m_core.ask([mode, onlineOnly = m_onlineOnly->isChecked()](
                   Application& app) { return app.dialogs().picker().open(mode, onlineOnly); },
               this,
               [this](const PickerView& view) {
                   showView(view);
                   show();
                   raise();
                   activateWindow();
               });
}

void ContactPickerDialog::reject() {
    // The core is told first, then the window hides. choose hides through closeAfterChoice without
    // posting this close.
    m_core.post([](Application& app) { app.dialogs().picker().close(); });
    closeAfterChoice();
}

void ContactPickerDialog::closeAfterChoice() {
    // Resetting the hints and the filter here means each opening starts plain, until showView sets
    // them from the core's view.
    m_hintTop->hide();
    m_hintBottom->hide();
    m_onlineOnly->setEnabled(true);
    hide();
}

bool ContactPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    // Anything other than a key press on the grid takes QDialog's normal path.
    if (watched != m_grid || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Space:
        // With no current cell, currentRow is -1, and choose ignores it.
        choose(m_grid->currentRow());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void ContactPickerDialog::showView(const PickerView& view) {
    // With no contact the grid keeps one empty row under the header.
    m_grid->clearContents();
    // For example, 0 contacts gives 1 empty row and 3 contacts give 3 rows. clearContents above
    // removed the old items first.
    m_grid->setRowCount(std::max<int>(1, static_cast<int>(view.rows.size())));
    for (int row = 0; row < static_cast<int>(view.rows.size()); ++row) {
        m_grid->setItem(row, 0, cell(view.rows[static_cast<std::size_t>(row)].uin));
        m_grid->setItem(row, 1, cell(view.rows[static_cast<std::size_t>(row)].nick));
    }
    // After each fill the current cell goes back to the top, so Space right after opening takes
    // the first row.
    m_grid->setCurrentCell(0, 0);
    m_hintTop->setVisible(view.showHints);
    m_hintBottom->setVisible(view.showHints);
    m_onlineOnly->setEnabled(view.filterEnabled);
}

void ContactPickerDialog::choose(int row) {
    // The row index goes to the core as size_t; the core decides which window, if any, gets it.
    if (row < 0) return;
    m_core.ask(
        [row](Application& app) { return app.dialogs().chooseInPicker(static_cast<std::size_t>(row)); }, this,
        [this](const std::optional<PickerDelivery>& delivery) {
            // Nobody waiting, or the grid's empty row: the picker stays as it is.
            if (!delivery) return;
            // The picker hides before the signal, so a window that takePicked shows comes up with
            // the picker already gone.
            closeAfterChoice();
            emit rowDelivered(*delivery);
        });
}

} // namespace velmora
