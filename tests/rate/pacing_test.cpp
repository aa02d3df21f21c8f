// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate_rig.h"

#include "common/cp1251.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Converts each UTF-8 literal with cp1251::fromUtf8, so the expected lines compare byte for byte
// with the Windows-1251 text the fake console records.
std::vector<std::string> cp1251Lines(std::initializer_list<const char*> utf8) {
    std::vector<std::string> lines;
    for (const char* text : utf8)
        lines.push_back(cp1251::fromUtf8(text));
    return lines;
}

// Turns on slow chat speed, the mode whose pacing follows the member count, and saveSystemHistory,
// under which the tests below expect every console line to be marked toHistory.
Settings slowSettings() {
    Settings s;
    s.chatSpeedSlow = true;
    s.saveSystemHistory = true;
    return s;
}

// Adds count distinct UINs from 1000 upward, so members.count(), which the rig hands to Pacing,
// equals count; a count of 0 adds none.
void addMembers(test::RateRig& rig, int count) {
    for (int i = 0; i < count; ++i)
        rig.members.add(std::to_string(1000 + i));
}

// Each row pairs a member count with the full PacingValues expected. Rows 0 and 2, 8 and 12, and
// 13 and 40 share values, so each pair marks both ends of one band, while 3, 4, 6, 8 and 13 each
// start a new band. The first field is the tick interval, which recomputePacing also writes to the
// timer.
TEST(Pacing, SlowSpeedFollowsTheMemberCount) {
    struct Row {
        int members;
        PacingValues values;
    };
    const Row rows[] = {
        {0, {1000, 2000, 4000, 5000, 3, 4}},   {2, {1000, 2000, 4000, 5000, 3, 4}},
        {3, {1000, 3000, 4000, 5000, 3, 4}},   {4, {2000, 4000, 5000, 6000, 3, 3}},
        {5, {2000, 4000, 5000, 6000, 3, 3}},   {6, {4000, 6000, 8000, 9000, 2, 2}},
        {7, {4000, 6000, 8000, 9000, 2, 2}},   {8, {5000, 7000, 8000, 10000, 2, 2}},
        {12, {5000, 7000, 8000, 10000, 2, 2}}, {13, {6000, 7000, 8000, 10000, 2, 2}},
        {40, {6000, 7000, 8000, 10000, 2, 2}},
    };
    for (const Row& row : rows) {
        test::RateRig rig(0x10000, slowSettings());
        addMembers(rig, row.members);
        rig.pacing.recomputePacing();
        EXPECT_EQ(rig.pacing.values(), row.values) << row.members << " members";
        EXPECT_EQ(rig.timer.interval(), row.values.tickInterval) << row.members << " members";
    }
}

TEST(Pacing, MediumAndFastUseFixedValuesAndChooseTheAdmissionMode) {
    for (const bool fast : {false, true}) {
        Settings s;
        s.chatSpeedMedium = !fast;
        s.chatSpeedFast = fast;
        test::RateRig rig(0x10000, s);
        addMembers(rig, 10);
        // Both are preset to values recomputePacing would not choose, so the checks below show
        // which one it writes: the mode is overwritten and the interval is not.
        rig.timer.setInterval(6000);
        rig.limiter.setSpeedMode(static_cast<SpeedMode>(7));
        rig.pacing.recomputePacing();
        EXPECT_EQ(rig.pacing.values(), PacingValues{});
        EXPECT_EQ(rig.limiter.speedMode(), fast ? SpeedMode::Fast : SpeedMode::Medium);
        EXPECT_EQ(rig.timer.interval(), 6000u) << "the caller sets the interval afterwards";
    }
}

/// Lim 3000, Al 4500: step (4500 - 3000) / 3 = 500, so the bands are >= 4000 mild,
/// >= 3500 strong, >= 3000 severe, below 3000 paused.
RateClassRecord slowDownRecord(std::uint32_t current) {
    // Only currentLevel varies. The other fields stay fixed: class 3, window 20, clear 5100, alert
    // 4500, limit 3000 and max 6000.
    return {3, 20, 5100, 4500, 3000, 2000, current, 6000, 0, 0};
}

// Each case starts from 5-member slow pacing, sets the interval the timer had before the notice,
// then sends code 8. The band picks the new interval and burst limit: 2 for mild and strong, 1 for
// severe. A pause stops the timer and leaves 2000 and the normal burst of 3. The warning is
// written only when the interval before was the normal 2000, but the new values apply either way.
TEST(Pacing, SlowDownNoticeAtSlowSpeedPicksTheBandOfTheLevel) {
    const auto tooMany = cp1251Lines({"Слишком много сообщений. Чат замедляется."});
    const auto paused = cp1251Lines({"Чат приостанавливается по требованию сервера ICQ.",
                                     "Подождите возобновления работы.", "Возможна потеря сообщений."});
    // 5 members: tickInterval 2000, tickMild 4000, tickStrong 5000, tickSevere 6000.
    struct Case {
        std::uint32_t current;
        std::uint32_t intervalBefore;
        std::uint32_t interval;
        std::uint16_t burstLimit;
        bool enabled;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {4200, 2000, 4000, 2, true, tooMany}, // 4200 >= 4500 - 500: mild
        {4000, 2000, 4000, 2, true, tooMany}, // the band's lower edge
        {3600, 2000, 5000, 2, true, tooMany}, // 3600 >= 3000 + 500: strong
        {3200, 2000, 6000, 1, true, tooMany}, // below 3500: severe
        {3000, 2000, 6000, 1, true, tooMany}, // at the limit: still severe, not paused
        {3200, 4000, 6000, 1, true, {}},      // already slowed: no second warning
        {2900, 2000, 2000, 3, false, paused}, // below the limit: paused
        {4500, 2000, 2000, 3, true, {}},      // at the alert level: nothing changes
    };
    for (const Case& c : cases) {
        test::RateRig rig(0x10000, slowSettings());
        addMembers(rig, 5);
        rig.pacing.recomputePacing();
        // Set after recomputePacing has written the normal 2000, so a value of 4000 stands for a
        // chat that an earlier notice already slowed.
        rig.timer.setInterval(c.intervalBefore);
        rig.pacing.onRateChange(8, slowDownRecord(c.current));
        EXPECT_EQ(rig.timer.interval(), c.interval) << c.current;
        EXPECT_EQ(rig.pacing.burstLimit(), c.burstLimit) << c.current;
        EXPECT_EQ(rig.timer.isEnabled(), c.enabled) << c.current;
        EXPECT_EQ(rig.console.texts(), c.lines) << c.current;
        for (const auto& line : rig.console.lines())
            EXPECT_TRUE(line.toHistory);
        // The record is stored in every band, including the case at the alert level where nothing
        // else changes.
        EXPECT_EQ(rig.limiter.getRateClass(3), slowDownRecord(c.current)) << "the record is stored";
    }
}

// Neither members nor recomputePacing are set up here. With the timer already stopped, a notice in
// the paused band writes no pause message and leaves the timer off.
TEST(Pacing, PauseOfAStoppedTimerWritesNothing) {
    test::RateRig rig(0x10000, slowSettings());
    rig.timer.stop();
    rig.pacing.onRateChange(8, slowDownRecord(2900));
    EXPECT_TRUE(rig.console.texts().empty());
    EXPECT_FALSE(rig.timer.isEnabled());
}

TEST(Pacing, ClearedNoticeAtSlowSpeedResumesTheNormalPace) {
    test::RateRig rig(0x10000, slowSettings());
    addMembers(rig, 5);
    rig.pacing.recomputePacing();
    rig.pacing.onRateChange(8, slowDownRecord(2900)); // paused
    // Drops the pause lines so the check below sees only what the code 4 notice writes.
    rig.console.clear();

    // Code 4 with level 5200, above clear 5100, ends the pause. The timer runs again at the
    // 5-member tickInterval and the normal burst limit returns.
    rig.pacing.onRateChange(4, slowDownRecord(5200));
    EXPECT_TRUE(rig.timer.isEnabled());
    EXPECT_EQ(rig.timer.interval(), 2000u);
    EXPECT_EQ(rig.pacing.burstLimit(), 3); // normalBurstLimit of the 5-member row
    EXPECT_EQ(rig.console.texts(), cp1251Lines({"Сервер сообщает о нормальной работе чата."}));
    EXPECT_EQ(rig.limiter.getRateClass(3)->currentLevel, 5200u);
}

// Default settings, so not slow speed. Here a code 8 notice clears the class 3 boost only when its
// record is for class 3, and it leaves the timer and the console untouched.
TEST(Pacing, SlowDownNoticeAboveSlowSpeedOnlyEndsTheBoostForTheMessageClass) {
    test::RateRig rig;
    rig.limiter.enableClass3Boost();
    rig.limiter.setRateClass({3, 20, 5100, 5000, 4000, 3000, 6000, 6000, 0, 0});
    rig.limiter.mapSnacToClass(4, 6, 3);
    const std::uint32_t interval = rig.timer.interval();

    // Code 2 stores the class 3 record at level 4200, but it neither pauses nor clears the boost.
    rig.pacing.onRateChange(2, slowDownRecord(4200)); // a plain warning: stored only
    rig.pacing.onRateChange(8, {2, 80, 2500, 2000, 1500, 800, 1700, 6000, 0, 0});
    EXPECT_TRUE(rig.limiter.class3Boost()) << "another class's notice keeps the boost";

    rig.pacing.onRateChange(8, slowDownRecord(4200));
    EXPECT_FALSE(rig.limiter.class3Boost());
    EXPECT_EQ(rig.limiter.getRateClass(3)->currentLevel, 4200u);
    EXPECT_EQ(rig.limiter.getRateClass(2)->currentLevel, 1700u);
    EXPECT_EQ(rig.timer.interval(), interval);
    EXPECT_TRUE(rig.console.texts().empty());
}

// Codes 3 and 1 are ignored: no class 3 record is stored, the timer keeps running and nothing is
// written.
TEST(Pacing, NoticeWithAnotherCodeChangesNothing) {
    test::RateRig rig(0x10000, slowSettings());
    rig.pacing.onRateChange(3, slowDownRecord(2900));
    rig.pacing.onRateChange(1, slowDownRecord(2900));
    EXPECT_FALSE(rig.limiter.getRateClass(3).has_value());
    EXPECT_TRUE(rig.timer.isEnabled());
    EXPECT_TRUE(rig.console.texts().empty());
}

// Only a sign-on whose parameters lack class 3 turns chatSpeedSlow on and writes both warnings.
// The other rows cover a sign-on that has class 3 and a later update that lacks it.
TEST(Pacing, RateParametersWithoutClass3DuringSignOnSwitchToSlowSpeed) {
    struct Case {
        bool signOn;
        bool class3;
        bool slow;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        Settings s;
        s.saveSystemHistory = true;
        test::RateRig rig(0x10000, s);
        rig.pacing.onRateParameters(c.signOn, c.class3);
        const Settings after = rig.settings.snapshot();
        EXPECT_EQ(after.chatSpeedSlow, c.slow);
        EXPECT_TRUE(after.chatSpeedMedium) << "the other speed flags stay";
        EXPECT_EQ(rig.console.texts(), c.slow ? cp1251Lines({"Внимание! Ограничения не получены!",
                                                             "Безопасная скорость пока недоступена!"})
                                              : std::vector<std::string>{});
        for (const auto& line : rig.console.lines())
            EXPECT_TRUE(line.toHistory);
        EXPECT_EQ(rig.pacing.values(), PacingValues{}) << "the pacing is not recomputed here";
    }
}

} // namespace
} // namespace velmora
