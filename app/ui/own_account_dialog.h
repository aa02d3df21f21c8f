// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace velmora {

class CoreHost;

/// "Пользователь": the bot's UIN, ICQ password and nick. Shown without blocking the main
/// window; Enter in a field acts as "OK", Escape as "Отмена".
class OwnAccountDialog : public QDialog {
    Q_OBJECT

  public:
    /// The fields start with what the program read at start-up.
    OwnAccountDialog(CoreHost& core, QWidget* parent = nullptr);

    /// Remembers the current texts for "Отмена" and shows the dialog.
    void openForEditing();
    /// A row chosen in the contact picker: its UIN and nick go into the fields.
    void takePicked(const QString& uin, const QString& nick);

  public slots:
    /// Cancel: the remembered texts come back and a refused connect is not retried.
    void reject() override;

  signals:
    /// AccList.ini could not be written; the account is in force for this run only.
    void accountNotStored();
    /// "...": the contact picker is to open for this dialog.
    void pickRequested();

  private:
    void confirm();

    CoreHost& m_core;
    QLineEdit* m_uin;
    QLineEdit* m_password;
    QLineEdit* m_nick;
    QPushButton* m_ok;
    QString m_rememberedUin, m_rememberedPassword, m_rememberedNick;
};

} // namespace velmora
