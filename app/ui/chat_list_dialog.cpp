// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/chat_list_dialog.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/core_host.h"

#include <QByteArray>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

/// Each item keeps its nick's own bytes, so the nick goes back exactly as the core gave it.
constexpr int kNickBytesRole = Qt::UserRole;

} // namespace

ChatListDialog::ChatListDialog(CoreHost& core, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_core(core),
      m_list(new QListWidget(this)),
      m_onlineOnly(new QCheckBox(QStringLiteral("Показать только тех, кто в сети"), this)) {
    setObjectName("chatListDialog");
    setWindowTitle(QStringLiteral("Список чата"));
    m_list->setObjectName("nickList");
    // The filter sees key presses before the list does, so Enter in the list can confirm the
    // dialog.
    m_list->installEventFilter(this);
    m_onlineOnly->setObjectName("onlineOnlyBox");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("okButton");
    // With autoDefault off, OK never becomes the dialog's default button, so Enter reaches confirm
    // only through the list's event filter.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &ChatListDialog::confirm);
    connect(m_list, &QListWidget::itemChanged, this, [this] {
        // Adding items and setting their check state in showRows also emits itemChanged. The flag
        // drops those signals, so only a person's tick is posted.
        if (m_filling) return;
        // rows() is evaluated here, when the lambda is made on the UI side. Each tick posts the
        // ticks of the whole list, not only the row that changed.
        m_core.post([ticks = rows()](Application& app) { app.dialogs().chatList().applyTicks(ticks); });
    });
    // clicked fires only on a person's click, not when the state is set in code. Each click
    // refills the list from the core with the new filter.
    connect(m_onlineOnly, &QCheckBox::clicked, this, [this](bool onlineOnly) {
        m_core.ask([onlineOnly](Application& app) { return app.dialogs().chatList().fill(onlineOnly); }, this,
                   [this](const std::vector<ChatListRow>& filled) { showRows(filled); });
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_onlineOnly);
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(bottom);
    setFixedSize(300, 340);
}

void ChatListDialog::openFromMenu() {
    // The check box state is read now and captured by value for the core.
    m_core.ask([onlineOnly = m_onlineOnly->isChecked()](
                   Application& app) { return app.dialogs().chatList().open(onlineOnly); },
               this,
               [this](const std::vector<ChatListRow>& filled) {
                   showRows(filled);
                   // The window is shown only once the fresh rows have arrived, so it never
                   // appears with the previous list.
                   show();
                   raise();
                   activateWindow();
               });
}

bool ChatListDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter in the list are taken; every other key, and every other widget's
    // events, pass on.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            // Returning true keeps the list from also handling the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChatListDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The key is accepted and dropped, so QDialog never turns it into reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ChatListDialog::showRows(const std::vector<ChatListRow>& rows) {
    m_filling = true;
    // clear() deletes the old items, so no item survives from an earlier fill.
    m_list->clear();
    for (const ChatListRow& row : rows) {
        auto* item = new QListWidgetItem(fromCp1251(row.nick), m_list);
        item->setData(kNickBytesRole, QByteArray::fromStdString(row.nick));
        // Without ItemIsEditable the nick text cannot be changed; only the tick can.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// The rows come back in list order, each with its nick bytes taken from the item's data and its
// tick.
std::vector<ChatListRow> ChatListDialog::rows() const {
    std::vector<ChatListRow> listed;
    listed.reserve(static_cast<std::size_t>(m_list->count()));
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        listed.push_back(
            {item->data(kNickBytesRole).toByteArray().toStdString(), item->checkState() == Qt::Checked});
    }
    return listed;
}

void ChatListDialog::confirm() {
    m_core.post([ticks = rows()](Application& app) { app.dialogs().chatList().applyTicks(ticks); });
    // hide() rather than accept() keeps the dialog object for the next openFromMenu call and sets
    // no result code.
    hide();
}

} // namespace velmora
