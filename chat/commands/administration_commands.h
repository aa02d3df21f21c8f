// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

class CommandContext;

/// The managers' commands on other contacts, each taking a UIN. The affected contact is
/// told nothing, except by a kick while notices are on.

/// /add UIN [nick]: lists or renames the contact when a nick is given, and puts it into the chat.
void addMember(const CommandContext& line);
/// /sub UIN: takes the contact out of the chat.
void removeMember(const CommandContext& line);
/// /kick UIN: takes the contact out of the chat and tells it so; refused for the bot itself.
void kickMember(const CommandContext& line);
/// /ban UIN: bans the contact, which leaves the chat.
void banContact(const CommandContext& line);
/// /unban UIN: lifts the ban; the contact does not return to the chat.
void unbanContact(const CommandContext& line);

} // namespace velmora
