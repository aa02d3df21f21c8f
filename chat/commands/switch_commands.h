// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/commands/command_ids.h"

namespace velmora {

class CommandContext;

/// The managers' switches, /histon to /off: each sets one setting and confirms it while
/// notices are on. /admon always confirms (notices are on now), /admoff never does, and
/// /exton and /extoff switch nothing.
void runSwitch(const CommandContext& line, CommandId id);

/// /opt: a manager gets the state of the chat's options, OK or NO per line.
void reportOptions(const CommandContext& line);

} // namespace velmora
