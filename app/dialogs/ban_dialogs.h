// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_fields.h"
#include "app/dialogs/dialog_outcome.h"
#include "app/dialogs/dialog_services.h"

namespace velmora {

/// What the dialogs "Забанить" and "Разбанить" do with their two fields. Bans and unbans
/// change only the contacts' `banned` flags; the ban file is written at shut-down.
class BanDialogs {
  public:
    explicit BanDialogs(DialogServices services);

    /// "Забанить": bans the contact by UIN, or by nick when the UIN field is empty; an unlisted
    /// UIN with a nick is added to the list (not to AccList.ini) and banned. The contact leaves
    /// the chat; the member panel and the pace follow, and the dialog closes. A contact that
    /// cannot be found keeps the dialog open with an error box and changes nothing.
    [[nodiscard]] DialogOutcome banContact(const ContactFields& fields) const;

    /// "Разбанить": lifts the ban of the contact by UIN, or by nick when the UIN field is
    /// empty, and clears its wrong-password count. Always closes, silently, also when no
    /// contact matches.
    [[nodiscard]] DialogOutcome unbanContact(const ContactFields& fields) const;

  private:
    DialogServices m_services;
};

} // namespace velmora
