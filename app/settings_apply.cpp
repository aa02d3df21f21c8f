// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_apply.h"

#include "app/settings_file.h"
#include "chat/live_command_table.h"
#include "common/timer.h"
#include "contacts/contact_list.h"
#include "rate/pacing.h"

#include <array>
#include <utility>

namespace velmora {
namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
// Each period is taken modulo 65536 to fit 16 bits: 65537 becomes 1, and 65536 becomes 0, which
// repairPeriods then replaces.
constexpr std::uint32_t kPeriodModulus = 65536;

// The dialog's check boxes other than reconnectOnLoss, which goes first.
constexpr std::array<bool Settings::*, 26> kOtherSwitches{
    &Settings::saveChatHistory,
    &Settings::saveSystemHistory,
    &Settings::saveCommandHistory,
    &Settings::savePassword,
    &Settings::connectOnStart,
    &Settings::minimizeToTrayOnStart,
    &Settings::notifyAdminOfCommands,
    &Settings::showBannedMessages,
    &Settings::autoBanPasswordGuessing,
    &Settings::dropUnreachableFromChat,
    &Settings::showIncomingCommands,
    &Settings::moderateWhenBotOff,
    &Settings::moderatorMayAlwaysLogout,
    &Settings::botEnabled,
    &Settings::notifyExit,
    &Settings::appendLoginHelp,
    &Settings::appendNickAndCommands,
    &Settings::relayPseudoCommands,
    &Settings::relayCommandsWhenBotOff,
    &Settings::restoreWindowSize,
    &Settings::showTimestamps,
    &Settings::fillLocalListFromServer,
    &Settings::renameExistingContacts,
    &Settings::autoAuthorizeNewContacts,
    &Settings::authorizeOnRequest,
    &Settings::addNewContactsToServer,
};

SettingsApplied::Stop stopAt(SettingsField field, std::string_view text) {
    return SettingsApplied::Stop{field, invalidIntegerText(text)};
}

} // namespace

SettingsApplied applySettingsForm(const SettingsForm& form, CommandTable commands,
                                  const SettingsTargets& targets) {
    const Settings& edited = form.values;
    // Starts with the attempts text as typed, so when auto-ban is not ticked the dialog gets its
    // field back unchanged.
    SettingsApplied applied{form.attempts, std::nullopt};

    targets.settings.update([&edited](Settings& s) {
        s.botInfoText = edited.botInfoText.substr(0, kBotTextMaxLength);
        s.botHelloText = edited.botHelloText.substr(0, kBotTextMaxLength);
        s.reconnectOnLoss = edited.reconnectOnLoss;
    });
    // Only stopping: turning the switch on does not start Timer5 here.
    if (!edited.reconnectOnLoss) targets.timeoutTimer.stop();

    targets.settings.update([&edited](Settings& s) {
        for (const auto member : kOtherSwitches)
            s.*member = edited.*member;
    });

    // With auto-ban off the attempts field is not read at all, so text that is no number there
    // stops nothing.
    if (edited.autoBanPasswordGuessing) {
        const AttemptsField attempts = readAttemptsField(form.attempts);
        applied.attempts = attempts.text;
        // The texts and switches above stay applied; nothing after this point changes.
        if (!attempts.limit) {
            applied.stop = stopAt(SettingsField::Attempts, attempts.text);
            return applied;
        }
        // Setting the limit clears every contact's count of wrong passwords; the same limit again
        // leaves the counts running.
        if (*attempts.limit != targets.contacts.passwordAttemptLimit())
            targets.contacts.setPasswordAttemptLimit(*attempts.limit);
    }

    targets.settings.update([speed = edited.chatSpeed()](Settings& s) {
        s.chatSpeedSlow = speed == ChatSpeed::Slow;
        s.chatSpeedMedium = speed == ChatSpeed::Medium;
        s.chatSpeedFast = speed == ChatSpeed::Fast;
    });
    // The speed switches must be stored before re-pacing, and the sender interval below is read
    // from the new pacing values, so these three steps keep this order.
    targets.pacing.recomputePacing();

    targets.settings.update([&edited](Settings& s) {
        if (isValidContactFolderName(edited.contactFolderName))
            s.contactFolderName = edited.contactFolderName;
    });
    targets.senderTimer.setInterval(targets.pacing.values().tickInterval);
    targets.settings.update([&edited](Settings& s) {
        s.adminPassword = edited.adminPassword.substr(0, kCredentialMaxLength);
        s.moderatorPassword = edited.moderatorPassword.substr(0, kCredentialMaxLength);
    });

    const std::array<std::pair<SettingsField, const std::string*>, 3> periodFields{{
        {SettingsField::ReconnectPeriod, &form.reconnectPeriod},
        {SettingsField::PingPeriod, &form.pingPeriod},
        {SettingsField::PingTimeout, &form.pingTimeout},
    }};
    std::array<std::uint16_t, 3> periods{};
    // All three fields are parsed before any is stored, so a bad ping timeout leaves all three
    // periods as they were.
    for (std::size_t i = 0; i < periodFields.size(); ++i) {
        const auto& [field, text] = periodFields[i];
        const auto number = parseWholeNumber(*text);
        if (!number) {
            applied.stop = stopAt(field, *text);
            return applied;
        }
        periods[i] = static_cast<std::uint16_t>(*number % kPeriodModulus);
    }
    // The bindings are references into periods, so the repairs land in the array that is stored
    // below.
    auto& [reconnectSec, pingSec, timeoutSec] = periods;
    // Example: reconnect 0, ping 1, timeout 5 become 30, 2, 1: ping 1 is raised to 2, timeout 5 is
    // cut to 1, reconnect 0 becomes 30.
    repairPeriods(reconnectSec, pingSec, timeoutSec);
    targets.settings.update([&periods](Settings& s) {
        s.reconnectPeriodSec = periods[0];
        s.pingPeriodSec = periods[1];
        s.pingTimeoutSec = periods[2];
    });
    // Done in 32 bits: at most 65535 × 1000 = 65535000 ms.
    targets.keepAliveTimer.setInterval(static_cast<std::uint32_t>(pingSec) * kMsPerSecond);

    // Last, so a stop at any field above leaves the old command table in force.
    targets.commands.replace(std::move(commands));
    return applied;
}

} // namespace velmora
