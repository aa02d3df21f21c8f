// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/contact_fields_dialog.h"

namespace velmora {

/// "Забанить": bans a contact, which leaves the chat; an unlisted UIN with a nick is added.
class BanDialog : public ContactFieldsDialog {
  public:
    BanDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent = nullptr);
};

/// "Разбанить": lifts a contact's ban; closes silently whether or not a contact matched.
class UnbanDialog : public ContactFieldsDialog {
  public:
    UnbanDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent = nullptr);
};

} // namespace velmora
