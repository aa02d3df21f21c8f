// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/chat_list_editor.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;

namespace velmora {

class CoreHost;

/// "Список чата": the contacts' nicks, ticked for the chat's members. Every tick takes
/// effect at once; "OK" (or Enter in the list) applies the ticks once more and closes.
class ChatListDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ChatListDialog(CoreHost& core, QWidget* parent = nullptr);

    /// The menu item "Создать": the list sorted by nick and filled afresh, then shown.
    void openFromMenu();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Escape does not close the window; "OK" does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showRows(const std::vector<ChatListRow>& rows);
    [[nodiscard]] std::vector<ChatListRow> rows() const;
    void confirm();

    CoreHost& m_core;
    QListWidget* m_list;
    QCheckBox* m_onlineOnly;
    bool m_filling = false; ///< the ticks change because the list is filled, not by a person
};

} // namespace velmora
