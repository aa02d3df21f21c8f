// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/system_line.h"

#include "common/console_port.h"
#include "common/settings.h"

namespace velmora {

void writeSystemLine(ConsolePort& console, const SettingsStore& settings, const std::string& text) {
    const bool toHistory = settings.read([](const Settings& s) { return s.saveSystemHistory; });
    console.writeConsole(text, toHistory);
}

} // namespace velmora
