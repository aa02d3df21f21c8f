// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/command_table.h"

#include <vector>

namespace velmora {

/// The 30 built-in commands, ids 1 to 30 in order, every `rights` false, texts in
/// Windows-1251.
[[nodiscard]] std::vector<CommandEntry> defaultCommands();

/// A table holding the built-in commands, added one by one in their order.
[[nodiscard]] CommandTable defaultCommandTable();

} // namespace velmora
