// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_fields.h"
#include "app/dialogs/contact_picker.h"
#include "app/dialogs/dialog_outcome.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace velmora {

class Application;
class ContactPickerDialog;
class CoreHost;

/// How one of the windows with the fields "UIN:" and "Ник:" looks and what its action does.
struct ContactDialogSetup {
    const char* objectName;
    QString caption;
    QString actionText;
    /// Enter in a field acts as the action button, Escape as "Отмена"; otherwise both keys do
    /// nothing.
    bool enterAndEscape = false;
    /// The mode the "..." button opens the contact picker in; none, no button.
    std::optional<PickerMode> pickerMode;
    /// The action button's work, run on the core's thread with the two texts.
    std::function<DialogOutcome(Application&, const ContactFields&)> action;
};

/// The common window of the add, delete, authorize, ban and unban dialogs: two fields kept
/// between openings (the window is hidden, not destroyed), the action, "Отмена" restoring the
/// texts remembered at the last opening from the menu, and the picker's "...". The action's
/// outcome decides whether a message box shows and whether the window closes.
class ContactFieldsDialog : public QDialog {
    Q_OBJECT

  public:
    ContactFieldsDialog(CoreHost& core, ContactPickerDialog& picker, ContactDialogSetup setup,
                        QWidget* parent = nullptr);

    /// The menu item: the current texts become the ones "Отмена" restores, then the window shows.
    void openFromMenu();
    /// A row chosen in the picker fills both fields; `show` brings the window up as well.
    void takePicked(const ContactFields& row, bool show);

  public slots:
    /// "Отмена": the remembered texts come back and the window closes.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void act();
    [[nodiscard]] ContactFields fields() const;
    void setFields(const ContactFields& fields);
    void showOutcome(const DialogOutcome& outcome);

    CoreHost& m_core;
    const ContactDialogSetup m_setup;
    QLineEdit* m_uin;
    QLineEdit* m_nick;
    QPushButton* m_actionButton;
    bool m_acting = false;
};

} // namespace velmora
