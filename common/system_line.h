// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora {

class ConsolePort;
class SettingsStore;

/// A system line on the console, kept in the history file when saveSystemHistory is on.
void writeSystemLine(ConsolePort& console, const SettingsStore& settings, const std::string& text);

} // namespace velmora
