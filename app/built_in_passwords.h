// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"

#include <optional>
#include <string>

namespace velmora {

class CommandTable;

/// The console line that warns, while the administrator or the moderator password is still
/// the built-in one (the same well-known word for both), which of them is and how to change
/// it: the chat commands by their names in `commands`, the settings dialog of the program
/// with windows, velmora-account's options. Nothing when neither is built-in.
[[nodiscard]] std::optional<std::string> builtInPasswordWarning(const Settings& settings,
                                                                const CommandTable& commands);

} // namespace velmora
