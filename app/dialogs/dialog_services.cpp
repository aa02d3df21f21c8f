// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/dialog_services.h"

#include "common/console_port.h"
#include "common/settings.h"

namespace velmora {

void DialogServices::membershipChanged() const {
    console.refreshMemberPanel();
    if (recomputePacing) recomputePacing();
}

void DialogServices::writeSystemLine(const std::string& text) const {
    const bool toHistory = settings.read([](const Settings& s) { return s.saveSystemHistory; });
    console.writeConsole(text, toHistory);
}

} // namespace velmora
