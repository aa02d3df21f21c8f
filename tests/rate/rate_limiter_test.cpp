// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/rate_limiter.h"

#include "common/settings.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// The class that enableClass3Boost affects; class 2 serves as a class without the boost.
constexpr std::uint16_t kMessageClass = 3;

/// The class of the worked example: W 8, clear 3000, alert 2500, max 6000.
RateClassRecord exampleRecord(std::uint16_t classId, std::uint32_t currentLevel, std::uint32_t lastTime) {
    // Only the class, current level and lastTime vary. lastTime is the number of ms since the
    // class was last used, so the commit tick lands that far before now.
    return {classId, 8, 3000, 2500, 2000, 1000, currentLevel, 6000, lastTime, 0};
}

// The limiter reads the clock and the settings store on each call, so advancing the clock or
// updating settings takes effect without rebuilding it.
class RateLimiterTest : public ::testing::Test {
  protected:
    test::ManualClock clock{100'000};
    SettingsStore settings;
    RateLimiter limiter{clock, settings};

    // Dereferences the optional, so call it only for a class that has been announced.
    std::uint32_t committedLevel(std::uint16_t classId) {
        return limiter.getRateClass(classId)->currentLevel;
    }
};

// With no class announced, a mapping still reports class 0, nothing limits sending, and a commit
// has nothing to update.
TEST_F(RateLimiterTest, BeforeAnyClassEverythingIsUnrestrictedAndNothingIsCommitted) {
    limiter.mapSnacToClass(4, 6, kMessageClass);
    EXPECT_EQ(limiter.classOfSnac(4, 6), 0) << "no class known yet";
    EXPECT_EQ(limiter.sendAllowance(kMessageClass), kUnrestricted);
    limiter.commitSentClasses(std::vector<std::uint16_t>{kMessageClass});
    EXPECT_FALSE(limiter.getRateClass(kMessageClass).has_value());
}

// With 400 ms elapsed, one packet gives 7/8 * 4000 + 400/8 = 3550, then 3106 and 2717 for packets
// sent at once. Medium admits levels above clear + 50 = 3050, and fast admits levels above alert +
// 50 = 2550.
TEST_F(RateLimiterTest, WorkedExampleAdmitsTwoAtMediumAndThreeAtFast) {
    // Announced 400 ms after its last use: the commit tick is now - 400.
    limiter.setRateClass(exampleRecord(2, 4000, 400));
    limiter.resetProjection(2);
    EXPECT_EQ(limiter.sendAllowance(2), 2); // 3550, 3106 above 3050
    EXPECT_EQ(limiter.rateClassState(2)->projectedLevel, 3550u);

    limiter.setSpeedMode(SpeedMode::Fast);
    limiter.resetProjection(2);
    EXPECT_EQ(limiter.sendAllowance(2), 3); // 3550, 3106, 2717 above 2550
}

// lastTime 0 means no time has elapsed. One packet would take the level to 2625, not above 3050,
// so nothing is admitted, yet the projection still moves to 2625 at the current tick.
TEST_F(RateLimiterTest, ProjectionWithoutElapsedTimeHoldsThePacketAndStays) {
    limiter.setRateClass(exampleRecord(2, 3000, 0));
    limiter.resetProjection(2);
    EXPECT_EQ(limiter.sendAllowance(2), 0); // 7/8 * 3000 = 2625, not above 3050
    const RateClass state = *limiter.rateClassState(2);
    EXPECT_EQ(state.projectedLevel, 2625u);
    EXPECT_EQ(state.projectedTick, clock.tickMs());
    EXPECT_EQ(state.announced.currentLevel, 3000u) << "nothing was sent, nothing committed";
}

// The boost counts elapsed time four times for class 3: 400 * 4 / 8 = 200 on top of 3500. Class 2
// gains the plain 50, and clearing the boost brings class 3 back to 3550.
TEST_F(RateLimiterTest, Class3BoostCountsElapsedTimeFourTimesForClass3Only) {
    limiter.enableClass3Boost();
    limiter.setRateClass(exampleRecord(kMessageClass, 4000, 400));
    limiter.setRateClass(exampleRecord(2, 4000, 400));
    limiter.resetProjection(kMessageClass);
    limiter.resetProjection(2);
    (void)limiter.sendAllowance(kMessageClass);
    (void)limiter.sendAllowance(2);
    EXPECT_EQ(limiter.rateClassState(kMessageClass)->projectedLevel, 3700u); // 3500 + 200
    EXPECT_EQ(limiter.rateClassState(2)->projectedLevel, 3550u);             // 3500 + 50

    limiter.clearClass3Boost();
    limiter.resetProjection(kMessageClass);
    (void)limiter.sendAllowance(kMessageClass);
    EXPECT_EQ(limiter.rateClassState(kMessageClass)->projectedLevel, 3550u);
}

// Sends after 1000 ms so that a projection exists. The renewed record replaces every announced
// field, its lastTime of 9999 included, while the commit tick and the projection stay as they
// were.
TEST_F(RateLimiterTest, ReannouncingKeepsLocalTicksAndProjection) {
    limiter.setRateClass(exampleRecord(2, 4000, 400));
    clock.advance(1000);
    (void)limiter.sendAllowance(2);
    const RateClass before = *limiter.rateClassState(2);

    const RateClassRecord renewed{2, 20, 5100, 5000, 4000, 3000, 5500, 6000, 9999, 1};
    limiter.setRateClass(renewed);
    const RateClass after = *limiter.rateClassState(2);
    EXPECT_EQ(after.announced, renewed);
    EXPECT_EQ(after.lastCommitTick, before.lastCommitTick);
    EXPECT_EQ(after.projectedLevel, before.projectedLevel);
    EXPECT_EQ(after.projectedTick, before.projectedTick);
}

// The later mapping of 4,6 replaces the earlier one, even to a class never announced. Family sits
// at frame bytes 6-7 and subtype at 8-9, after the 6-byte FLAP header, so 9 bytes give class 0.
TEST_F(RateLimiterTest, LaterMappingOfAPairWinsAndPacketsAreReadWithinBounds) {
    limiter.setRateClass(exampleRecord(1, 4000, 0));
    limiter.mapSnacToClass(4, 6, 1);
    limiter.mapSnacToClass(4, 7, 1);
    limiter.mapSnacToClass(4, 6, 5);
    EXPECT_EQ(limiter.classOfSnac(4, 6), 5);
    EXPECT_EQ(limiter.classOfSnac(4, 7), 1);
    EXPECT_EQ(limiter.classOfSnac(4, 8), 0);

    const std::vector<std::uint8_t> frame{0x2A, 2, 0, 0, 0, 4, 0, 4, 0, 6};
    EXPECT_EQ(limiter.classOfPacket(frame), 5);
    EXPECT_EQ(limiter.classOfPacket(std::span(frame).first(9)), 0) << "too short for a SNAC subtype";
    EXPECT_EQ(limiter.classOfPacket({}), 0);
}

// Slow speed, switched on after construction, admits without limit even at level 1.
TEST_F(RateLimiterTest, SlowSpeedAdmitsWhateverTheLevel) {
    limiter.setRateClass(exampleRecord(2, 1, 0));
    settings.update([](Settings& s) { s.chatSpeedSlow = true; });
    limiter.resetProjection(2);
    EXPECT_EQ(limiter.sendAllowance(2), kUnrestricted);
}

TEST_F(RateLimiterTest, ClassZeroIsNeverAClass) {
    limiter.setRateClass(exampleRecord(0, 1, 0));
    EXPECT_FALSE(limiter.getRateClass(0).has_value());
    EXPECT_EQ(limiter.sendAllowance(0), kUnrestricted);
}

// Each packet is replayed in order. Class 3 goes from 4000 to 3550 with 400 ms elapsed, then to
// 3106 with none. Class 2 goes to 7/8 * 5000 + 800/8 = 4475.
TEST_F(RateLimiterTest, CommitReplaysEachPacketOfTheBurst) {
    limiter.setRateClass(exampleRecord(kMessageClass, 4000, 400));
    limiter.setRateClass(exampleRecord(2, 5000, 800));
    limiter.commitSentClasses(std::vector<std::uint16_t>{kMessageClass, kMessageClass, 2, 9});
    // class 3: 3550, then 3106 at elapsed 0; class 2: 4375 + 100; the unknown class 9 stores nothing
    EXPECT_EQ(committedLevel(kMessageClass), 3106u);
    EXPECT_EQ(committedLevel(2), 4475u);
    EXPECT_EQ(limiter.rateClassState(kMessageClass)->lastCommitTick, clock.tickMs());
    EXPECT_FALSE(limiter.getRateClass(9).has_value());
}

// A burst led by class 0, by a class at level 0 (unrestricted) or by an unknown class commits
// nothing, not even for the class 3 packet that follows.
TEST_F(RateLimiterTest, BurstLedByAnUnrestrictedPacketCommitsNothing) {
    limiter.setRateClass(exampleRecord(kMessageClass, 4000, 400));
    limiter.setRateClass(exampleRecord(4, 0, 400));
    const RateClass before = *limiter.rateClassState(kMessageClass);
    for (const std::uint16_t leader : {std::uint16_t{0}, std::uint16_t{4}, std::uint16_t{9}}) {
        limiter.commitSentClasses(std::vector<std::uint16_t>{leader, kMessageClass});
        EXPECT_EQ(limiter.rateClassState(kMessageClass)->announced, before.announced) << "leader " << leader;
        EXPECT_EQ(limiter.rateClassState(kMessageClass)->lastCommitTick, before.lastCommitTick);
    }
}

// The last commit is at 0xFFFFFF00 and now is 0x90. Taken modulo 2^32, the elapsed time is 400,
// which gives the same 3550 as the worked example.
TEST_F(RateLimiterTest, ElapsedTimeCrossesTheTickWrap) {
    clock.setTick(0xFFFFFF00);
    limiter.setRateClass(exampleRecord(kMessageClass, 4000, 0));
    clock.advance(400); // now 0x00000090
    limiter.resetProjection(kMessageClass);
    EXPECT_EQ(limiter.sendAllowance(kMessageClass), 2);
    limiter.commitSentClasses(std::vector<std::uint16_t>{kMessageClass});
    EXPECT_EQ(committedLevel(kMessageClass), 3550u);
    EXPECT_EQ(limiter.rateClassState(kMessageClass)->lastCommitTick, 0x90u);
}

} // namespace
} // namespace velmora
