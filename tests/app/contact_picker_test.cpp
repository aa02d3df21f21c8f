// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/contact_picker.h"

#include "dialogs_rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::cp;
using test::DialogRig;

std::vector<std::string> uinsOf(const PickerView& view) {
    std::vector<std::string> uins;
    for (const ContactFields& row : view.rows)
        uins.push_back(row.uin);
    return uins;
}

// bob (online), Alice (offline, banned), Вася (online, banned), anna (offline), in that
// order of adding. Sorted by the lower-cased first letter, Cyrillic first and equal first
// letters in their old order: Вася, Alice, anna, bob.
struct PickerTest : ::testing::Test {
    void SetUp() override {
        rig.listed("1", "bob");
        rig.listed("2", "Alice");
        rig.listed("3", "Вася");
        rig.listed("4", "anna");
        rig.contacts.setOnline("1", true);
        rig.contacts.setOnline("3", true);
        ASSERT_TRUE(rig.contacts.setBannedByUin("2", true));
        ASSERT_TRUE(rig.contacts.setBannedByUin("3", true));
    }

    DialogRig rig;
    ContactPicker picker{rig.contacts};
};

TEST_F(PickerTest, ListsByModeAndOnlineFilter) {
    struct Case {
        PickerMode mode;
        bool onlineOnly;
        std::vector<std::string> uins;
        bool showHints;
        bool filterEnabled;
    };
    const Case cases[] = {
        {PickerMode::View, false, {"3", "2", "4", "1"}, false, true},
        {PickerMode::View, true, {"3", "1"}, false, true},
        {PickerMode::Delete, true, {"3", "1"}, true, true},
        {PickerMode::OwnAccount, false, {"3", "2", "4", "1"}, true, true},
        {PickerMode::PrivateMessage, false, {"3", "2", "4", "1"}, true, true},
        {PickerMode::Ban, true, {"3", "1"}, true, true},
        {PickerMode::Authorize, false, {"3", "2", "4", "1"}, true, true},
        // Banned contacts only, whatever the filter box says: it is disabled there.
        {PickerMode::Unban, true, {"3", "2"}, true, false},
        {PickerMode::Unban, false, {"3", "2"}, true, false},
        {PickerMode::BannedList, true, {"3", "2"}, false, false},
    };
    for (const Case& c : cases) {
        const int mode = static_cast<int>(c.mode);
        const PickerView view = picker.open(c.mode, c.onlineOnly);
        EXPECT_EQ(uinsOf(view), c.uins) << "mode " << mode << ", online only " << c.onlineOnly;
        EXPECT_EQ(view.showHints, c.showHints) << "mode " << mode;
        EXPECT_EQ(view.filterEnabled, c.filterEnabled) << "mode " << mode;
        picker.close();
    }
    // The rows carry UIN and nick; the picker sorted the shared list itself.
    EXPECT_EQ(picker.open(PickerMode::View, true).rows,
              (std::vector<ContactFields>{{"3", cp("Вася")}, {"1", "bob"}}));
    EXPECT_EQ(rig.pairs(), (std::vector<std::string>{"3=" + cp("Вася"), "2=Alice", "4=anna", "1=bob"}));
}

TEST_F(PickerTest, TheBannedOnlyListingsIgnoreAFilterTickedBefore) {
    // The box was ticked in another mode; the unban mode still lists every banned contact,
    // also offline ones, and so does a refill.
    ASSERT_EQ(uinsOf(picker.open(PickerMode::Ban, true)), (std::vector<std::string>{"3", "1"}));
    picker.close();
    EXPECT_EQ(uinsOf(picker.open(PickerMode::Unban, true)), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(uinsOf(picker.refill(true)), (std::vector<std::string>{"3", "2"}));
    picker.close();
    EXPECT_EQ(uinsOf(picker.open(PickerMode::BannedList, true)), (std::vector<std::string>{"3", "2"}));
}

TEST_F(PickerTest, TickingTheFilterRefillsFromTheListAsItIsNow) {
    ASSERT_EQ(uinsOf(picker.open(PickerMode::Delete, false)), (std::vector<std::string>{"3", "2", "4", "1"}));
    rig.contacts.setOnline("4", true);
    EXPECT_EQ(uinsOf(picker.refill(true)), (std::vector<std::string>{"3", "4", "1"}));
    EXPECT_EQ(uinsOf(picker.refill(false)), (std::vector<std::string>{"3", "2", "4", "1"}));
}

TEST_F(PickerTest, ReadsTheListInMemoryOnly) {
    // A contact only AccList.ini holds is not listed: the picker never reads the file.
    rig.storeFile({"count=1", "UIN0=9", "Name0=FileOnly"});
    EXPECT_EQ(uinsOf(picker.open(PickerMode::View, false)), (std::vector<std::string>{"3", "2", "4", "1"}));
    EXPECT_FALSE(rig.contacts.containsUin("9"));
}

TEST_F(PickerTest, ARowGoesToTheFirstWaitingTargetOnlyAndThePickerCloses) {
    // Opened from the ban dialog, then from the delete dialog before a row was chosen: the
    // delete dialog comes first; the ban dialog gets nothing.
    static_cast<void>(picker.open(PickerMode::Ban, false));
    static_cast<void>(picker.open(PickerMode::Delete, false));
    EXPECT_EQ(picker.pendingTargets(), (std::vector<PickerTarget>{PickerTarget::Delete, PickerTarget::Ban}));
    EXPECT_EQ(picker.choose(3), (PickerDelivery{PickerTarget::Delete, {"1", "bob"}, false}));
    EXPECT_TRUE(picker.pendingTargets().empty());
    EXPECT_EQ(picker.choose(3), std::nullopt) << "the ban dialog's wait was dropped";
}

TEST_F(PickerTest, WaitingTargetsAreServedInTheirFixedOrder) {
    // The delivering modes in the order their targets are served, and whether the target
    // window is brought up (the own-account and delete dialogs are not).
    struct Served {
        PickerMode mode;
        PickerTarget target;
        bool showTarget;
    };
    const Served order[] = {
        {PickerMode::OwnAccount, PickerTarget::OwnAccount, false},
        {PickerMode::Delete, PickerTarget::Delete, false},
        {PickerMode::PrivateMessage, PickerTarget::PrivateMessage, true},
        {PickerMode::Ban, PickerTarget::Ban, true},
        {PickerMode::Unban, PickerTarget::Unban, true},
        {PickerMode::Authorize, PickerTarget::Authorize, true},
    };
    constexpr std::size_t kCount = std::size(order);
    // Round i opens the picker from the modes i and later, last to first: the mode i is
    // served, whatever the order of opening.
    for (std::size_t i = 0; i < kCount; ++i) {
        for (std::size_t k = kCount; k-- > i;)
            static_cast<void>(picker.open(order[k].mode, false));
        ASSERT_EQ(picker.pendingTargets().size(), kCount - i);
        EXPECT_EQ(picker.pendingTargets().front(), order[i].target) << i;
        const auto delivery = picker.choose(0);
        ASSERT_TRUE(delivery.has_value()) << i;
        EXPECT_EQ(delivery->target, order[i].target) << i;
        EXPECT_EQ(delivery->showTarget, order[i].showTarget) << i;
        // The rows of the last opening (the own-account mode lists everybody, the unban mode
        // the banned only): its first row is Вася either way.
        EXPECT_EQ(delivery->row, (ContactFields{"3", cp("Вася")})) << i;
        EXPECT_TRUE(picker.pendingTargets().empty()) << i;
    }
}

TEST_F(PickerTest, NothingIsDeliveredWithoutAWaitingTargetOrARow) {
    // The list-only modes add no target: a double click does nothing and the picker stays.
    static_cast<void>(picker.open(PickerMode::View, false));
    EXPECT_EQ(picker.choose(0), std::nullopt);
    static_cast<void>(picker.open(PickerMode::BannedList, false));
    EXPECT_EQ(picker.choose(0), std::nullopt);
    // A row past the listed ones (the grid's empty row, or a stale index) delivers nothing and
    // keeps the waiting target.
    static_cast<void>(picker.open(PickerMode::Ban, true));
    EXPECT_EQ(picker.choose(2), std::nullopt);
    EXPECT_EQ(picker.choose(static_cast<std::size_t>(-1)), std::nullopt);
    EXPECT_EQ(picker.pendingTargets(), std::vector<PickerTarget>{PickerTarget::Ban});
    EXPECT_EQ(picker.choose(1), (PickerDelivery{PickerTarget::Ban, {"1", "bob"}, true}));
}

TEST_F(PickerTest, ClosingDropsTheWaitingTargetsHidesTheHintsAndEnablesTheFilter) {
    ASSERT_TRUE(picker.open(PickerMode::Ban, false).showHints);
    const PickerView unban = picker.open(PickerMode::Unban, false);
    ASSERT_FALSE(unban.filterEnabled);
    picker.close();
    EXPECT_TRUE(picker.pendingTargets().empty());
    // Opened again to only view the list: no hints, the filter works again.
    const PickerView view = picker.open(PickerMode::View, true);
    EXPECT_FALSE(view.showHints);
    EXPECT_TRUE(view.filterEnabled);
    EXPECT_EQ(picker.choose(0), std::nullopt);
}

TEST_F(PickerTest, AViewingOpeningKeepsTheHintsWhileATargetStillWaits) {
    ASSERT_TRUE(picker.open(PickerMode::Authorize, false).showHints);
    // The same window reopened from the menu: the authorize dialog still waits, so a double
    // click still delivers and the hints stay true to that.
    EXPECT_TRUE(picker.open(PickerMode::View, false).showHints);
    EXPECT_EQ(picker.choose(1)->target, PickerTarget::Authorize);
}

TEST(ContactPicker, AnEmptyListGivesNoRows) {
    DialogRig rig;
    ContactPicker picker{rig.contacts};
    const PickerView view = picker.open(PickerMode::Delete, false);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(picker.choose(0), std::nullopt);
    EXPECT_EQ(picker.pendingTargets(), std::vector<PickerTarget>{PickerTarget::Delete});
}

} // namespace
} // namespace velmora
