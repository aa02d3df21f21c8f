// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_fields.h"

#include <utility>

namespace velmora {

/// The texts that "Отмена" puts back. One pair serves the add, delete, authorize, ban and
/// unban dialogs together: the menu item that opens any of them remembers that dialog's
/// current texts, so a cancel restores what the most recent opening found. Owned and used
/// by the one thread that runs the dialogs.
class RememberedFields {
  public:
    /// Called by the menu item as it opens a dialog showing `current`.
    void remember(ContactFields current) { m_fields = std::move(current); }
    /// The texts "Отмена" restores; empty before the first opening.
    [[nodiscard]] const ContactFields& restore() const { return m_fields; }

  private:
    ContactFields m_fields;
};

} // namespace velmora
