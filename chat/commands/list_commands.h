// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

class CommandContext;

/// /online: a manager gets "UIN - nick" of every contact reported online.
void listOnline(const CommandContext& line);

/// /banlist: a manager gets "UIN - nick" of every banned contact.
void listBanned(const CommandContext& line);

} // namespace velmora
