// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

class CommandContext;

/// /in [nick]: enters the chat under the stored nick, or registers, renames and enters
/// under `nick`, then greets. A UIN that is not listed must give a nick; a nick that
/// belongs to another UIN is refused.
void enterChat(const CommandContext& line);

/// /out: a member leaves the chat, told so while exits are notified.
void leaveChat(const CommandContext& line);

/// /chat: the nicks of the members, with UINs for administrators and for moderators with
/// the command's right; members and managers only.
void listMembers(const CommandContext& line);

/// The reply to a non-member's plain text while the bot is on: the bot's info text, the
/// footer and, when asked for, how to log in.
void answerStranger(const CommandContext& line);

} // namespace velmora
