// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace velmora {

class ContactPickerDialog;
class CoreHost;

/// "Сообщения": one instant message at a time to a contact chosen in the picker, outside the
/// chat, with a log of what was sent from here. A normal window with a close box; closing
/// hides it and its texts stay.
class PrivateMessageWindow : public QDialog {
    Q_OBJECT

  public:
    PrivateMessageWindow(CoreHost& core, ContactPickerDialog& picker, QWidget* parent = nullptr);

    /// The picker chose the recipient: the field shows it and the window comes up.
    void showChosenRecipient();
    /// The window to the front.
    void bringToFront();

  private:
    void send();

    CoreHost& m_core;
    ContactPickerDialog& m_picker;
    QLineEdit* m_recipient;
    QPlainTextEdit* m_log;
    QPlainTextEdit* m_input;
};

} // namespace velmora
