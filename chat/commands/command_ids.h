// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora {

/// The fixed ids of the chat commands; the operator may rename a command, never renumber it.
/// `PlainText` is what `CommandTable::findCommand` gives for a word that names no command.
enum class CommandId : std::uint16_t {
    PlainText = 0,
    In = 1,
    Out = 2,
    Chat = 3,
    Login = 4,
    Logout = 5,
    HistoryOn = 6,
    HistoryOff = 7,
    SystemHistoryOn = 8,
    SystemHistoryOff = 9,
    SayOn = 10,
    SayOff = 11,
    ExtremeOn = 12,
    ExtremeOff = 13,
    PseudoOn = 14,
    PseudoOff = 15,
    AdminNoticesOn = 16,
    AdminNoticesOff = 17,
    BotOn = 18,
    BotOff = 19,
    Options = 20,
    Online = 21,
    Add = 22,
    Sub = 23,
    Kick = 24,
    Ban = 25,
    Unban = 26,
    BanList = 27,
    ModeratorPassword = 28,
    AdminPassword = 29,
    Help = 30,
};

/// The id as the command table stores it.
[[nodiscard]] constexpr std::uint16_t idOf(CommandId id) { return static_cast<std::uint16_t>(id); }

/// The commands a moderator reaches only with their moderator right: the switches, the
/// reports and the member management, /histon to /mpwd.
[[nodiscard]] constexpr bool needsModeratorRight(std::uint16_t id) {
    return id >= idOf(CommandId::HistoryOn) && id <= idOf(CommandId::ModeratorPassword);
}

} // namespace velmora
