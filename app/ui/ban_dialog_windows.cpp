// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/ban_dialog_windows.h"

#include "app/application.h"

namespace velmora {

// The dialog's behaviour comes from this settings object: an object name, the title, the button
// text, a flag, the picker mode, and the action that is run with the Application.
BanDialog::BanDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent)
    : ContactFieldsDialog(core, picker,
                          {"banDialog", QStringLiteral("Забанить"), QStringLiteral("Забанить"), true,
                           PickerMode::Ban,
                           [](Application& app, const ContactFields& fields) {
                               // The lambda captures nothing and reaches the ban logic only
                               // through the Application it is handed. Its result goes back
                               // unchanged to ContactFieldsDialog.
                               return app.dialogs().banDialogs().banContact(fields);
                           }},
                          parent) {}

// This differs from BanDialog only in its name, its texts, PickerMode::Unban and the action it
// calls.
UnbanDialog::UnbanDialog(CoreHost& core, ContactPickerDialog& picker, QWidget* parent)
    : ContactFieldsDialog(core, picker,
                          {"unbanDialog", QStringLiteral("Разбанить"), QStringLiteral("Разбанить"), true,
                           PickerMode::Unban,
                           [](Application& app, const ContactFields& fields) {
                               return app.dialogs().banDialogs().unbanContact(fields);
                           }},
                          parent) {}

} // namespace velmora
