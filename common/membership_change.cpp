// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/membership_change.h"

#include "common/console_port.h"

namespace velmora {

// Refreshes the member panel first, then runs the pacing callback, but only when one is set.
void followMembershipChange(ConsolePort& console, const std::function<void()>& recomputePacing) {
    console.refreshMemberPanel();
    if (recomputePacing) recomputePacing();
}

} // namespace velmora
