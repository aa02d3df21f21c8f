// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/system_line.h"

#include "common/console_port.h"
#include "common/settings.h"

namespace velmora {

void writeSystemLine(ConsolePort& console, const SettingsStore& settings, const std::string& text) {
    // Read first: the console is not called with the settings lock held.
    const bool toHistory = settings.read([](const Settings& s) { return s.saveSystemHistory; });
    console.writeConsole(text, toHistory);
}

void writeSystemLine(ConsolePort& console, const Settings& settings, const std::string& text) {
    console.writeConsole(text, settings.saveSystemHistory);
}

} // namespace velmora
