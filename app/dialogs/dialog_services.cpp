// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/dialog_services.h"

#include "common/console_port.h"
#include "common/membership_change.h"
#include "common/settings.h"
#include "common/system_line.h"

namespace velmora {

// The member panel and the pacing callback are handed on together, so one call covers both.
void DialogServices::membershipChanged() const { followMembershipChange(console, recomputePacing); }

void DialogServices::writeSystemLine(const std::string& text) const {
    // The qualified name reaches the free function of the same name rather than calling this
    // member again.
    velmora::writeSystemLine(console, settings, text);
}

} // namespace velmora
