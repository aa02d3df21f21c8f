// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/roster/roster_list.h"

#include "contacts/contact_list.h"
#include "oscar/roster/roster_holder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Ids = std::vector<std::uint16_t>;

// Builds the master group record: group id 0, item id 0 and the group type, with both trailing
// members left empty, as the list receives it from the server.
RosterItem master(std::string name = {}) { return {0, 0, kRosterTypeGroup, std::move(name), {}, {}}; }
// A group record has item id 0 and its own id as group id, so the list hangs it under the master
// group.
RosterItem group(std::uint16_t groupId, std::string name) {
    return {groupId, 0, kRosterTypeGroup, std::move(name), {}, {}};
}
// Defaults to the contact type; groupId names the group whose children the entry joins, and itemId
// is what the id lookups match on.
RosterItem entry(std::uint16_t groupId, std::uint16_t itemId, std::string uin,
                 std::uint16_t type = kRosterTypeContact) {
    return {groupId, itemId, type, std::move(uin), {}, {}};
}

// Keeps list order, so that comparing the result checks the order of children as well as which
// ones are there.
std::vector<std::string> namesOf(const std::vector<RosterItem>& items) {
    std::vector<std::string> names;
    for (const RosterItem& item : items)
        names.push_back(item.name);
    return names;
}

// Each test gets a fresh AccList.ini in its own temporary directory and an empty RosterList, so
// nothing carries over between tests.
class RosterListTest : public ::testing::Test {
  protected:
    test::TempDir m_dir;
    ContactList m_contacts{m_dir.file("AccList.ini")};
    RosterList m_list;
};

// Entries join group 7 in the order they arrive, deny entries included. The entry for group 9
// stays an orphan. The second master record replaces only the name and keeps the children already
// adopted.
TEST_F(RosterListTest, ItemsFindTheirParentsAndASecondMasterGroupOnlyRenames) {
    m_list.insertItem(master("root"));
    m_list.insertItem(group(7, "Friends"));
    m_list.insertItem(entry(7, 301, "111"));
    m_list.insertItem(entry(7, 302, "222", kRosterTypeDeny));
    m_list.insertItem(entry(9, 303, "333")); // group 9 never arrives
    m_list.insertItem(master("renamed"));

    const RosterItem* root = m_list.masterGroup();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "renamed");
    ASSERT_EQ(root->children.size(), 1U);
    EXPECT_EQ(namesOf(root->children[0].children), (std::vector<std::string>{"111", "222"}));
    EXPECT_EQ(namesOf(m_list.orphans()), (std::vector<std::string>{"333"}));
}

TEST_F(RosterListTest, OrphansAreAdoptedWhenTheirParentArrives) {
    // Items before their group, groups before the master group, in a scrambled order.
    m_list.insertItem(entry(7, 301, "111"));
    m_list.insertItem(group(7, "Friends"));
    m_list.insertItem(entry(8, 302, "222"));
    m_list.insertItem(entry(7, 303, "333"));
    m_list.insertItem(group(8, "Work"));
    m_list.insertItem(entry(5, 304, "444")); // group 5 never arrives
    // With no master group yet, the two groups and four entries all wait as orphans: six in all.
    ASSERT_EQ(m_list.masterGroup(), nullptr);
    ASSERT_EQ(m_list.orphans().size(), 6U);

    // The master group adopts groups in insertion order (Friends, then Work), and each group keeps
    // its entries in insertion order. Entry 444 stays behind because group 5 has not come.
    m_list.insertItem(master());
    const RosterItem* root = m_list.masterGroup();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(namesOf(root->children), (std::vector<std::string>{"Friends", "Work"}));
    EXPECT_EQ(namesOf(root->children[0].children), (std::vector<std::string>{"111", "333"}));
    EXPECT_EQ(namesOf(root->children[1].children), (std::vector<std::string>{"222"}));
    EXPECT_EQ(namesOf(m_list.orphans()), (std::vector<std::string>{"444"}));

    // A group arriving after the master group adopts its waiting items at once.
    m_list.insertItem(group(5, "Late"));
    // Group 5 takes 444 out of the orphans and becomes the master group's third child, after the
    // two already there.
    EXPECT_TRUE(m_list.orphans().empty());
    ASSERT_EQ(root->children.size(), 3U);
    EXPECT_EQ(namesOf(root->children[2].children), (std::vector<std::string>{"444"}));
}

// Item id 301 exists twice: the orphan was inserted first, but the lookup returns the copy in
// group 7. Names match exactly, so "22" does not find "222" and "friends" does not find "Friends".
// Both id 0 and the name "root" find the master group. Group 9 is only referred to and never
// inserted, so it has no record.
TEST_F(RosterListTest, LookupsSearchGroupsBeforeOrphansAndCompareExactly) {
    m_list.insertItem(master("root"));
    m_list.insertItem(group(7, "Friends"));
    m_list.insertItem(entry(9, 301, "111")); // orphan first ...
    m_list.insertItem(entry(7, 301, "111")); // ... but the grouped duplicate is found first
    m_list.insertItem(entry(9, 302, "222"));

    ASSERT_NE(m_list.findItemById(301), nullptr);
    ASSERT_NE(m_list.findItemByName("222"), nullptr);
    ASSERT_NE(m_list.findGroupById(7), nullptr);
    ASSERT_NE(m_list.findGroupByName("Friends"), nullptr);
    EXPECT_EQ(m_list.findItemById(301)->groupId, 7);
    EXPECT_EQ(m_list.findItemByName("222")->itemId, 302);
    EXPECT_EQ(m_list.findItemByName("22"), nullptr);
    EXPECT_EQ(m_list.findItemById(999), nullptr);
    EXPECT_EQ(m_list.findGroupById(0), m_list.masterGroup());
    EXPECT_EQ(m_list.findGroupById(7)->name, "Friends");
    EXPECT_EQ(m_list.findGroupById(9), nullptr);
    EXPECT_EQ(m_list.findGroupByName("root"), m_list.masterGroup());
    EXPECT_EQ(m_list.findGroupByName("Friends")->groupId, 7);
    EXPECT_EQ(m_list.findGroupByName("friends"), nullptr);
}

// The counter starts at 100. nextFreeId steps past it and skips ids used as item ids (101..103)
// and as group ids (104, and 105, which only an entry refers to), so it returns 106. The counter
// then stays there, so the next call gives 107.
TEST_F(RosterListTest, NextFreeIdSkipsEveryIdInUse) {
    EXPECT_EQ(m_list.idCounter(), 100);
    for (std::uint16_t id = 101; id <= 103; ++id)
        m_list.insertItem(entry(2, id, std::to_string(id)));
    m_list.insertItem(group(104, "G"));
    m_list.insertItem(entry(105, 50, "9")); // group 105 is taken though its record is missing
    EXPECT_EQ(m_list.nextFreeId(), 106);
    EXPECT_EQ(m_list.nextFreeId(), 107); // a handed-out id is never handed out again
}

TEST_F(RosterListTest, NextFreeIdWrapsPastZeroAndEndsWhenNoIdIsLeft) {
    // Each entry sits in a group of its own id, so that 0 is used by nothing.
    for (std::uint32_t id = 1; id <= 0xFFFF; ++id)
        if (id != 42)
            m_list.insertItem(entry(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(id), "x"));
    // From counter 100 the search runs 101..65535, wraps, skips 0 and goes on to the only unused
    // id, 42. After that no id is left, and findOrCreateGroup fails as well because a new group
    // needs a fresh id.
    EXPECT_EQ(m_list.nextFreeId(), 42); // 101..65535 taken, then 0 is skipped, 1..41 taken
    EXPECT_EQ(m_list.nextFreeId(), std::nullopt);
    EXPECT_EQ(m_list.findOrCreateGroup("ChatList"), std::nullopt);
}

// For group 0 the result is the group ids under the master group, in insertion order. For a group
// it is its contact, permit and deny entries in insertion order, not sorted, with the type-14
// entry left out. An empty group and an unknown group both give an empty list.
TEST_F(RosterListTest, GroupMemberIdsListGroupsOrUinEntriesInOrder) {
    m_list.insertItem(master());
    m_list.insertItem(group(7, "Friends"));
    m_list.insertItem(group(3, "Work"));
    m_list.insertItem(entry(7, 302, "111"));
    m_list.insertItem(entry(7, 301, "222", kRosterTypePermit));
    m_list.insertItem(entry(7, 305, "tag", 14)); // neither contact, permit nor deny
    m_list.insertItem(entry(7, 303, "333", kRosterTypeDeny));

    EXPECT_EQ(m_list.groupMemberIds(0), (Ids{7, 3}));
    EXPECT_EQ(m_list.groupMemberIds(7), (Ids{302, 301, 303}));
    EXPECT_EQ(m_list.groupMemberIds(3), Ids{});
    EXPECT_EQ(m_list.groupMemberIds(99), Ids{});
}

// The new group takes 102 because 101 is in use. Id 103 is passed over because its alias USER103
// already names a contact, so the buddy takes 104 with alias USER104. Calling both again finds the
// records and reports created as false with the same ids.
TEST_F(RosterListTest, NewGroupAndBuddyTakeFreshIdsAndAreFoundAgain) {
    m_list.insertItem(master());
    m_list.insertItem(group(101, "Friends"));
    ASSERT_EQ(m_contacts.add("555", "USER103"), AddResult::Added); // alias of id 103 is a nick already

    const auto created = m_list.findOrCreateGroup("ChatList");
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->created);
    EXPECT_EQ(created->id, 102);
    const auto buddy = m_list.addBuddyItem(102, "12345", "USER", m_contacts);
    ASSERT_TRUE(buddy);
    EXPECT_TRUE(buddy->created);
    EXPECT_EQ(buddy->id, 104);
    ASSERT_NE(m_list.findItemById(104), nullptr);
    EXPECT_EQ(m_list.findItemById(104)->alias, "USER104");
    EXPECT_EQ(m_list.groupMemberIds(102), Ids{104});

    const auto again = m_list.findOrCreateGroup("ChatList");
    const auto buddyAgain = m_list.addBuddyItem(102, "12345", "USER", m_contacts);
    ASSERT_TRUE(again && buddyAgain);
    EXPECT_FALSE(again->created);
    EXPECT_EQ(again->id, 102);
    EXPECT_FALSE(buddyAgain->created);
    EXPECT_EQ(buddyAgain->id, 104);
}

// With no master group the created group stays among the orphans, next to its two buddies, yet
// lookups by id and by name still find it, and the second call does not create it again.
TEST_F(RosterListTest, WithoutMasterGroupTheCreatedGroupIsFoundAmongTheOrphans) {
    const auto first = m_list.findOrCreateGroup("ChatList");
    ASSERT_TRUE(first && first->created);
    ASSERT_TRUE(m_list.addBuddyItem(first->id, "111", "USER", m_contacts));
    ASSERT_TRUE(m_list.addBuddyItem(first->id, "222", "USER", m_contacts));

    const auto second = m_list.findOrCreateGroup("ChatList");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->created);
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(m_list.findGroupById(first->id), m_list.findGroupByName("ChatList"));
    EXPECT_EQ(m_list.groupMemberIds(first->id), (Ids{102, 103}));
    EXPECT_EQ(m_list.orphans().size(), 3U);
}

// withList runs the callback only while a list exists and returns whether it ran. discard drops
// the list. reset gives a fresh list whose ids start over at 101.
TEST(RosterHolderTest, ResetStartsAfreshAndDiscardLeavesNoList) {
    RosterHolder holder;
    // Checks that the callback ran exactly when an id came back, so that nullopt after discard
    // means "no list" and not "no free id".
    auto idOf = [&holder] {
        std::optional<std::uint16_t> id;
        const bool ran = holder.withList([&id](RosterList& list) { id = list.nextFreeId(); });
        EXPECT_EQ(ran, id.has_value());
        return id;
    };
    EXPECT_EQ(idOf(), 101);
    EXPECT_EQ(idOf(), 102);
    holder.discard();
    EXPECT_FALSE(holder.hasList());
    EXPECT_EQ(idOf(), std::nullopt);
    holder.reset();
    EXPECT_EQ(idOf(), 101);
}

} // namespace
} // namespace velmora
