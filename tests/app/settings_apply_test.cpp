// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_apply.h"

#include "chat/default_commands.h"
#include "chat/live_command_table.h"
#include "contacts/contact_list.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace velmora {
namespace {

/// OK's targets on fakes; `members` is the chat's size as pacing counts it.
class SettingsApplyTest : public ::testing::Test {
  protected:
    // 600000 ms matches the default ping period of 600 s. Tests compare against it to see whether
    // apply set a new period.
    SettingsApplyTest() { keepAliveTimer.setInterval(600000); }

    /// The form as the dialog fills it from the stored settings.
    SettingsForm openedForm() { return settingsForm(settings.snapshot(), contacts.passwordAttemptLimit()); }
    // The table is moved into apply. Tests not about commands pass an unchanged default table.
    SettingsApplied apply(const SettingsForm& form, CommandTable table = defaultCommandTable()) {
        return applySettingsForm(form, std::move(table), targets);
    }
    /// A table whose command 2 is called `name`, to tell whether OK put it in force.
    static CommandTable renamedTable(const std::string& name) {
        CommandTable table = defaultCommandTable();
        // Checked here so that a failed rename shows up in the test that asked for it.
        EXPECT_EQ(table.renameCommand(2, name), CommandResult::Done);
        return table;
    }

    test::TempDir dir;
    test::ManualClock clock{1000};
    test::FakeConsole console;
    test::FakeTimer senderTimer, keepAliveTimer, timeoutTimer;
    SettingsStore settings;
    ContactList contacts{dir.file("AccList.ini")};
    // Members are built in declaration order, so the clock, console, timers and settings exist
    // before the limiter, pacing and targets that take them.
    RateLimiter limiter{clock, settings};
    std::size_t members = 0;
    // Pacing reads the chat size through this lambda on each use, so a test may set members after
    // construction.
    Pacing pacing{limiter, settings, console, senderTimer, [this] { return members; }};
    LiveCommandTable commands{defaultCommandTable()};
    // The targets refer to the same objects the tests inspect, so every effect of apply shows on
    // these fixtures.
    SettingsTargets targets{settings, contacts, pacing, senderTimer, keepAliveTimer, timeoutTimer, commands};
};

TEST_F(SettingsApplyTest, PeriodsAreRepairedAsLoadingRepairsThemAndSetTheKeepAlivePeriod) {
    struct Case {
        const char* reconnect;
        const char* ping;
        const char* timeout;
        std::uint16_t reconnectSec, pingSec, timeoutSec;
    };
    // Traced repairs: "65596" wraps to 60, and a zero reconnect becomes 30. A zero ping becomes
    // 180, a zero timeout 120, and a ping of 1 is raised to 2. A timeout not below the ping drops
    // to ping minus one, so 90 under 60 gives 59 and 120 under 100 gives 99.
    const std::vector<Case> cases = {
        {"0", "0", "0", 30, 180, 120},
        {"60", "60", "90", 60, 60, 59},
        {"5", "1", "1", 5, 2, 1},           // a period of 1 s would leave no time to answer
        {"65596", "100", "0", 60, 100, 99}, // taken modulo 65536; timeout 0 gives 120, then below the period
    };
    for (const auto& c : cases) {
        SettingsForm form = openedForm();
        form.reconnectPeriod = c.reconnect;
        form.pingPeriod = c.ping;
        form.pingTimeout = c.timeout;
        // stop stays empty when every field parses, and no field in these cases fails.
        ASSERT_FALSE(apply(form).stop) << c.ping;
        const Settings s = settings.snapshot();
        EXPECT_EQ(s.reconnectPeriodSec, c.reconnectSec) << c.ping;
        EXPECT_EQ(s.pingPeriodSec, c.pingSec) << c.ping;
        EXPECT_EQ(s.pingTimeoutSec, c.timeoutSec) << c.ping;
        // The keep-alive timer counts in milliseconds: a 100 s ping gives 100000.
        EXPECT_EQ(keepAliveTimer.interval(), c.pingSec * 1000u) << c.ping;
    }
}

TEST_F(SettingsApplyTest, AttemptsRuleSetsTheLimitAndOnlyANewLimitClearsTheCounts) {
    ASSERT_EQ(contacts.add("200", "Ann"), AddResult::Added);
    // Looks the contact up again on each call, so it reads the current count.
    const auto badPasswords = [this] { return contacts.findByUin("200")->badPasswordCount; };
    struct Case {
        const char* typed;
        const char* shown;
        std::uint16_t limit;
        bool countsCleared;
    };
    // In order, each case on the limit the one before left.
    const std::vector<Case> cases = {
        {"x1", "10", 10, false}, // the default limit again
        {"25", "25", 25, true},
        {"25", "25", 25, false},
        {"0", "1", 1, true},
    };
    // Each round first adds a bad password, so a cleared count shows as zero. "x1" does not stop
    // apply: the limit becomes 10, which is already the limit, so the counts stay. "0" is raised
    // to 1 and shown as "1", and being a new limit it clears them.
    for (const auto& c : cases) {
        ASSERT_FALSE(contacts.registerBadPassword("200"));
        ASSERT_GT(badPasswords(), 0);
        SettingsForm form = openedForm();
        form.attempts = c.typed;
        const SettingsApplied applied = apply(form);
        EXPECT_FALSE(applied.stop) << c.typed;
        EXPECT_EQ(applied.attempts, c.shown) << c.typed;
        EXPECT_EQ(contacts.passwordAttemptLimit(), c.limit) << c.typed;
        EXPECT_EQ(badPasswords() == 0, c.countsCleared) << c.typed;
    }

    // Without auto-ban the field is not read at all, not even a broken one.
    SettingsForm form = openedForm();
    form.values.autoBanPasswordGuessing = false;
    form.attempts = "7x";
    EXPECT_FALSE(apply(form).stop);
    // The limit stays at 1, left by the last case above.
    EXPECT_EQ(contacts.passwordAttemptLimit(), 1);
    EXPECT_FALSE(settings.snapshot().autoBanPasswordGuessing);
}

TEST_F(SettingsApplyTest, SpeedIsAppliedAndPacedAtOnce) {
    // Six members and the slow speed give a 4000 ms sender interval and a burst limit of 2, in
    // force right after apply.
    members = 6;
    SettingsForm form = openedForm();
    form.values.chatSpeedSlow = true;
    form.values.chatSpeedMedium = false;
    ASSERT_FALSE(apply(form).stop);
    const Settings slow = settings.snapshot();
    EXPECT_TRUE(slow.chatSpeedSlow);
    EXPECT_FALSE(slow.chatSpeedMedium);
    EXPECT_FALSE(slow.chatSpeedFast);
    EXPECT_EQ(senderTimer.interval(), 4000u);
    EXPECT_EQ(pacing.burstLimit(), 2);

    form = openedForm();
    form.values.chatSpeedSlow = false;
    form.values.chatSpeedFast = true;
    ASSERT_FALSE(apply(form).stop);
    // Fast paces at 1000 ms, also switches the limiter's mode, and clears the slow flag.
    EXPECT_EQ(senderTimer.interval(), 1000u);
    EXPECT_EQ(limiter.speedMode(), SpeedMode::Fast);
    EXPECT_TRUE(settings.snapshot().chatSpeedFast);
    EXPECT_FALSE(settings.snapshot().chatSpeedSlow);
}

TEST_F(SettingsApplyTest, ReconnectSwitchedOffStopsTheTimeoutAtOnce) {
    for (const bool reconnect : {true, false}) {
        // The timer is restarted each round, so the second round shows apply stopping a running
        // timer.
        timeoutTimer.start();
        SettingsForm form = openedForm();
        form.values.reconnectOnLoss = reconnect;
        ASSERT_FALSE(apply(form).stop);
        // With reconnecting left on, apply leaves the running timer alone.
        EXPECT_EQ(timeoutTimer.isEnabled(), reconnect);
        EXPECT_EQ(settings.snapshot().reconnectOnLoss, reconnect);
    }
}

TEST_F(SettingsApplyTest, OnlyAValidFolderNameReplacesTheOldOne) {
    // A name is kept only if it is one to 31 letters. A space, a digit, an empty name or 32
    // letters keep the old name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Chat List", "ChatList"},
        {"", "ChatList"},
        {"Papka1", "ChatList"},
        {std::string(32, 'a'), "ChatList"}, // more than options.dat holds
        {std::string(31, 'a'), std::string(31, 'a')},
        {"Friends", "Friends"},
    };
    for (const auto& [typed, kept] : cases) {
        SettingsForm form = openedForm();
        form.values.contactFolderName = typed;
        ASSERT_FALSE(apply(form).stop) << typed;
        EXPECT_EQ(settings.snapshot().contactFolderName, kept) << typed;
        // Resets the name so each case starts from "ChatList".
        settings.update([](Settings& s) { s.contactFolderName = "ChatList"; });
    }
}

TEST_F(SettingsApplyTest, EveryCheckBoxIsAppliedAndTextsAreCutToTheirFields) {
    // The dialog's 27 check boxes; sendOnEnter and the speed have no box of their own.
    constexpr std::array<bool Settings::*, 27> boxes{
        &Settings::saveChatHistory,
        &Settings::saveSystemHistory,
        &Settings::saveCommandHistory,
        &Settings::reconnectOnLoss,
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
    const Settings before = settings.snapshot();
    SettingsForm form = openedForm();
    // Each box is flipped from its stored value, so the check below sees every one change whatever
    // its default.
    for (const auto box : boxes)
        form.values.*box = !(before.*box);
    // sendOnEnter is flipped in the form too, but it must stay, because apply does not take it
    // from the form.
    form.values.sendOnEnter = !before.sendOnEnter;
    form.values.adminPassword = std::string(40, 'a');
    form.values.botInfoText = std::string(2000, 'i');
    form.values.botHelloText = "hello\r\nthere";
    ASSERT_FALSE(apply(form).stop); // auto-ban is now off, so the attempts field is not read

    const Settings after = settings.snapshot();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_NE(after.*boxes[i], before.*boxes[i]) << "box " << i;
    EXPECT_EQ(after.sendOnEnter, before.sendOnEnter);
    // Texts are cut to their fields: the admin password to 31 bytes and the info text to 1024.
    // Line breaks in the hello text stay.
    EXPECT_EQ(after.adminPassword, std::string(31, 'a'));
    EXPECT_EQ(after.botInfoText, std::string(1024, 'i'));
    EXPECT_EQ(after.botHelloText, "hello\r\nthere");
}

TEST_F(SettingsApplyTest, AnInvalidNumberStopsAtItsFieldWithTheStepsBeforeItApplied) {
    struct Case {
        const char* what;
        SettingsField field;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"attempts", SettingsField::Attempts, "1x"},
        {"reconnect period", SettingsField::ReconnectPeriod, ""},
        {"ping period", SettingsField::PingPeriod, "6o"},
        {"ping timeout", SettingsField::PingTimeout, "-5"},
    };
    for (const auto& c : cases) {
        // Each case starts from default settings, so the periods read 60 and 600 unless apply
        // stored new ones.
        settings.replace(Settings{});
        members = 6;
        SettingsForm form = openedForm();
        form.values.botHelloText = "hi";
        form.values.notifyExit = false;
        form.values.chatSpeedSlow = true;
        form.values.chatSpeedMedium = false;
        form.values.contactFolderName = "Friends";
        form.values.moderatorPassword = "secret";
        form.reconnectPeriod = "0"; // applied only with the other two periods
        form.pingPeriod = "300";
        form.pingTimeout = "200";
        // Puts the bad text only into this case's own field; the others keep their valid values.
        const auto set = [&](SettingsField field, std::string* text) {
            if (c.field == field) *text = c.text;
        };
        set(SettingsField::Attempts, &form.attempts);
        set(SettingsField::ReconnectPeriod, &form.reconnectPeriod);
        set(SettingsField::PingPeriod, &form.pingPeriod);
        set(SettingsField::PingTimeout, &form.pingTimeout);

        // The renamed table shows whether a stopped apply still put the commands in force.
        const SettingsApplied applied = apply(form, renamedTable("/exit"));
        ASSERT_TRUE(applied.stop) << c.what;
        EXPECT_EQ(applied.stop->field, c.field) << c.what;
        // The message quotes the text as typed, e.g. "'6o' is not a valid integer value".
        EXPECT_EQ(applied.stop->message, "'" + std::string(c.text) + "' is not a valid integer value")
            << c.what;

        const Settings s = settings.snapshot();
        // The checks show this order. The hello text and notifyExit come before attempts, so they
        // are stored in every case. Speed, folder and moderator password come after attempts and
        // before the periods. All three periods are parsed before any is stored, and no command
        // table is put in force when a field stops.
        const bool pastAttempts = c.field != SettingsField::Attempts;
        EXPECT_EQ(s.botHelloText, "hi") << c.what;
        EXPECT_FALSE(s.notifyExit) << c.what;
        EXPECT_EQ(s.chatSpeedSlow, pastAttempts) << c.what;
        EXPECT_EQ(senderTimer.interval() == 4000u, pastAttempts) << c.what;
        EXPECT_EQ(s.contactFolderName == "Friends", pastAttempts) << c.what;
        EXPECT_EQ(s.moderatorPassword == "secret", pastAttempts) << c.what;
        // None of the three periods changes, and the commands stay as they were.
        EXPECT_EQ(s.reconnectPeriodSec, 60) << c.what;
        EXPECT_EQ(s.pingPeriodSec, 600) << c.what;
        EXPECT_EQ(keepAliveTimer.interval(), 600000u) << c.what;
        EXPECT_EQ(commands.snapshot()->commandName(2), "/out") << c.what;
    }
}

TEST_F(SettingsApplyTest, OkPutsTheEditedCommandsInForceAsAWhole) {
    const auto before = commands.snapshot();
    ASSERT_FALSE(apply(openedForm(), renamedTable("/exit")).stop);
    EXPECT_EQ(commands.snapshot()->commandName(2), "/exit");
    // snapshot hands out the table in force. OK replaces it with another, so a table already
    // handed out stays as it was.
    EXPECT_EQ(before->commandName(2), "/out"); // a reader's table is never changed under it
}

} // namespace
} // namespace velmora
