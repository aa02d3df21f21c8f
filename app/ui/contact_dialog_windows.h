// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/contact_fields_dialog.h"

namespace velmora {

/// "Новый контакт": adds a contact to the list and AccList.ini, or renames a listed UIN.
class AddContactDialog : public ContactFieldsDialog {
  public:
    AddContactDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent = nullptr);
};

/// "Удалить контакт": removes a contact by UIN, or by nick when the UIN field is empty.
class DeleteContactDialog : public ContactFieldsDialog {
  public:
    DeleteContactDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent = nullptr);
};

/// "Авторизация": grants ICQ authorization to a UIN, or to a listed nick's UIN.
class AuthorizeDialog : public ContactFieldsDialog {
  public:
    AuthorizeDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent = nullptr);
};

} // namespace velmora
