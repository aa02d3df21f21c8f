// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_fields.h"
#include "app/dialogs/dialog_outcome.h"
#include "app/dialogs/dialog_services.h"

namespace velmora {

/// What the contact dialogs "Новый контакт", "Удалить контакт" and "Авторизация" do with
/// their two fields. Each action runs to its end without waiting for a person (the file
/// steps wait for AccList.ini's lock, bounded) and returns what the widget shows.
class ContactDialogs {
  public:
    explicit ContactDialogs(DialogServices services);

    /// "Добавить": stores the contact in the list and AccList.ini (a listed UIN takes the new
    /// nick), reloads the list from the file and refreshes the member panel, and closes. A
    /// refused contact changes nothing and keeps the dialog open with an error box.
    [[nodiscard]] DialogOutcome addContact(const ContactFields& fields) const;

    /// "Удалить": removes the contact by UIN, or by nick when the UIN field is empty, from the
    /// list and AccList.ini. Never shows a message; stays open only when the file was busy or
    /// unreadable, in which case nothing changed.
    [[nodiscard]] DialogOutcome deleteContact(const ContactFields& fields) const;

    /// "Авторизовать": grants ICQ authorization to the UIN (or to the listed nick's UIN) and
    /// logs it as a system line. Input faults keep the dialog open with a warning box.
    [[nodiscard]] DialogOutcome authorizeContact(const ContactFields& fields) const;

  private:
    DialogServices m_services;
};

} // namespace velmora
