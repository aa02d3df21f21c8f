// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/contact_dialog_windows.h"

#include "app/application.h"

namespace velmora {

// Unlike the other two dialogs here, this one passes no picker mode, and it passes true where they
// pass false.
AddContactDialog::AddContactDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent)
    : ContactFieldsDialog(core, picker,
                          {"addContactDialog", QStringLiteral("Новый контакт"), QStringLiteral("Добавить"),
                           true, std::nullopt,
                           [](Application& app, const ContactFields& fields) {
                               // The lambda captures nothing; the result of addContact goes back
                               // unchanged to ContactFieldsDialog.
                               return app.dialogs().contactDialogs().addContact(fields);
                           }},
                          parent) {}

// This uses PickerMode::Delete and the same false flag as AuthorizeDialog.
DeleteContactDialog::DeleteContactDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent)
    : ContactFieldsDialog(core, picker,
                          {"deleteContactDialog", QStringLiteral("Удалить контакт"),
                           QStringLiteral("Удалить"), false, PickerMode::Delete,
                           [](Application& app, const ContactFields& fields) {
                               // Deletion runs through the Application's contact dialogs, with the
                               // fields as entered.
                               return app.dialogs().contactDialogs().deleteContact(fields);
                           }},
                          parent) {}

// This is the same shape as DeleteContactDialog, but with PickerMode::Authorize and
// authorizeContact as its action.
AuthorizeDialog::AuthorizeDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent)
    : ContactFieldsDialog(core, picker,
                          {"authorizeDialog", QStringLiteral("Авторизация"), QStringLiteral("Авторизовать"),
                           false, PickerMode::Authorize,
                           [](Application& app, const ContactFields& fields) {
                               // The result of authorizeContact is what ContactFieldsDialog
                               // receives.
                               return app.dialogs().contactDialogs().authorizeContact(fields);
                           }},
                          parent) {}

} // namespace velmora
