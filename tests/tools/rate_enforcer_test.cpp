// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/rate_enforcer.h"

#include "oscar/wire/snac_ids.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr std::uint32_t kStart = 0xFFFF'F000; // the tick wraps during the longer cases

/// Class 3 (window 20) with no time between packets: each packet keeps 19/20 of the level.
/// From 6000: 5700, 5415, 5144, 4886 (< alert 5000), 4641, 4408, 4187, 3977 (< limit 4000),
/// 3778, 3589, 3409, 3238, 3076, 2922 (< disconnect 3000).
TEST(RateEnforcer, FloodIsWarnedThenLimitedThenDisconnected) {
    // The enforcer's time starts at kStart, so the ticks that follow are measured from there.
    RateEnforcer rates(classicRateTable(), kStart);
    for (int packet = 1; packet <= 14; ++packet) {
        // Every packet uses the same tick, so no level is recovered between packets.
        const RateVerdict verdict = rates.admit(kSnac_04_06_SendMessage, kStart);
        SCOPED_TRACE("packet " + std::to_string(packet));
        // At 4886 the packet still passes, and the warning goes out twice: once plain and once
        // prefixed.
        if (packet == 4) {
            EXPECT_EQ(verdict.action, RateAction::Pass);
            ASSERT_EQ(verdict.notices.size(), 2U);
            EXPECT_EQ(verdict.notices[0].code, kRateCodeWarning);
            EXPECT_EQ(verdict.notices[0].form, RateNoticeForm::Plain);
            EXPECT_EQ(verdict.notices[1].code, kRateCodeWarning);
            EXPECT_EQ(verdict.notices[1].form, RateNoticeForm::Prefixed);
            EXPECT_EQ(verdict.notices[0].record.classId, 3);
            EXPECT_LT(verdict.notices[0].record.currentLevel, 5000U);
            EXPECT_GE(verdict.notices[0].record.currentLevel, 4000U);
        } else if (packet == 8) {
            // At 3977 the packet is dropped and only one plain limited notice is sent.
            EXPECT_EQ(verdict.action, RateAction::Drop);
            ASSERT_EQ(verdict.notices.size(), 1U);
            EXPECT_EQ(verdict.notices[0].code, kRateCodeLimited);
            EXPECT_LT(verdict.notices[0].record.currentLevel, 4000U);
        } else if (packet == 14) {
            // Packet 14 reaches 2922, below the disconnect level of 3000.
            EXPECT_EQ(verdict.action, RateAction::Disconnect);
        } else {
            // Packets 5 to 7 pass and 9 to 13 are dropped without any new notice.
            EXPECT_EQ(verdict.action, packet < 8 ? RateAction::Pass : RateAction::Drop);
            EXPECT_TRUE(verdict.notices.empty());
        }
    }
}

TEST(RateEnforcer, RecoveryGivesOnePlainNoticePerStep) {
    RateEnforcer rates(classicRateTable(), kStart);
    for (int packet = 1; packet <= 8; ++packet)
        (void)rates.admit(kSnac_04_06_SendMessage, kStart);
    // Limited at 3977; 10 s later: 3977 * 19/20 + 10000 / 20 = 3778 + 500 = 4278, in the alert band.
    RateVerdict verdict = rates.admit(kSnac_04_06_SendMessage, kStart + 10'000);
    // Back in the alert band, packets pass again, and the warning is sent only in plain form
    // because the prefixed one was already sent on the first fall.
    EXPECT_EQ(verdict.action, RateAction::Pass);
    ASSERT_EQ(verdict.notices.size(), 1U);
    EXPECT_EQ(verdict.notices[0].code, kRateCodeWarning);
    EXPECT_EQ(verdict.notices[0].form, RateNoticeForm::Plain);
    // 30 s later: 4278 * 19/20 + 1500 = 5564, above clear 5100.
    verdict = rates.admit(kSnac_04_06_SendMessage, kStart + 40'000);
    ASSERT_EQ(verdict.notices.size(), 1U);
    // The clear notice resets the state, so a later fall counts as a first one again.
    EXPECT_EQ(verdict.notices[0].code, kRateCodeClear);
    EXPECT_GE(verdict.notices[0].record.currentLevel, 5100U);
    // Clear again: the next fall below alert is announced in both forms once more.
    int prefixed = 0;
    // From 5564 the third packet falls to 4770, below alert, and is the only one that brings a
    // prefixed notice among the eight.
    for (int packet = 0; packet < 8; ++packet)
        for (const RateNotice& notice : rates.admit(kSnac_04_06_SendMessage, kStart + 40'000).notices)
            prefixed += notice.form == RateNoticeForm::Prefixed ? 1 : 0;
    EXPECT_EQ(prefixed, 1);
}

TEST(RateEnforcer, ClassesAreCountedApartAndUnmappedSnacsPass) {
    RateEnforcer rates(classicRateTable(), kStart);
    // Ten packets take class 3 to 3589; the eleventh falls to 3409 and is dropped.
    for (int packet = 1; packet <= 10; ++packet)
        (void)rates.admit(kSnac_04_06_SendMessage, kStart);
    EXPECT_EQ(rates.admit(kSnac_04_06_SendMessage, kStart).action, RateAction::Drop);
    // Class 1 (window 80) has seen nothing yet.
    const RateVerdict other = rates.admit(kSnac_13_04_RequestList, kStart);
    EXPECT_EQ(other.action, RateAction::Pass);
    EXPECT_TRUE(other.notices.empty());
    // A SNAC with no class passes, and classOf reports nothing for it.
    EXPECT_EQ(rates.admit(SnacId{0x0007, 0x0002}, kStart).action, RateAction::Pass);
    EXPECT_FALSE(rates.classOf(SnacId{0x0007, 0x0002}));
    EXPECT_EQ(rates.classOf(kSnac_04_06_SendMessage), 3);
    // lastTime comes out as the 250 ticks since the last admit, even across the wrap of the tick.
    const auto snapshot = rates.snapshot(3, kStart + 250);
    ASSERT_TRUE(snapshot);
    EXPECT_LT(snapshot->currentLevel, 4000U);
    EXPECT_EQ(snapshot->lastTime, 250U);
}

} // namespace
} // namespace velmora
