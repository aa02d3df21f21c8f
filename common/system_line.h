// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora {

class ConsolePort;
class SettingsStore;
struct Settings;

/// Writes a system line (Windows-1251) on the console; it goes to the history file too when
/// saveSystemHistory is on in the settings read now.
void writeSystemLine(ConsolePort& console, const SettingsStore& settings, const std::string& text);
/// The same for a caller that holds the settings it acts on already.
void writeSystemLine(ConsolePort& console, const Settings& settings, const std::string& text);

} // namespace velmora
