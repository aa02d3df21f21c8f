// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

class CommandContext;

/// /?: one line per command the sender may run, "name param - about": /in to /login for
/// everyone, /logout to /apwd for administrators, /logout and the commands with the moderator
/// right for moderators, then /?.
void sendHelp(const CommandContext& line);

} // namespace velmora
