// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/settings_form.h"
#include "chat/command_table.h"

#include <optional>
#include <string>

namespace velmora {

class ContactList;
class LiveCommandTable;
class Pacing;
class SettingsStore;
class Timer;

/// What the settings dialog's OK changes. The timers belong to the session's thread, so
/// applying runs there.
struct SettingsTargets {
    SettingsStore& settings;
    ContactList& contacts;
    Pacing& pacing;
    Timer& senderTimer;    ///< Timer2
    Timer& keepAliveTimer; ///< Timer4
    Timer& timeoutTimer;   ///< Timer5
    LiveCommandTable& commands;
};

/// The number fields that can stop OK.
enum class SettingsField { Attempts, ReconnectPeriod, PingPeriod, PingTimeout };

/// How far OK got.
struct SettingsApplied {
    struct Stop {
        SettingsField field;
        std::string message; ///< "'...' is not a valid integer value", Windows-1251
    };
    /// The attempts field as the attempts rule left it, for the dialog to show.
    std::string attempts;
    /// The field OK stopped at; nothing when everything was applied.
    std::optional<Stop> stop;
};

/// The settings dialog's OK, in this order: the bot texts; reconnectOnLoss (Timer5 stops when
/// it is off); the other switches; the attempt limit when auto-ban is ticked (a new limit
/// resets every contact's wrong-password count, the same limit leaves them); the speed, then
/// re-pacing; the folder name when valid (otherwise the old one stays, silently); the sender
/// timer's interval; the passwords (at most 31 characters); the three periods, repaired as
/// loading repairs them, and Timer4's interval; last the command table, put in force as a
/// whole. An attempts or period field that is no whole number stops OK there; what came
/// before stays applied. The three periods change together or not at all, so that a reconnect
/// period of 0 is never left unrepaired.
[[nodiscard]] SettingsApplied applySettingsForm(const SettingsForm& form, CommandTable commands,
                                                const SettingsTargets& targets);

} // namespace velmora
