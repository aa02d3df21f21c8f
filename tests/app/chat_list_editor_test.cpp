// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/chat_list_editor.h"

#include "dialogs_rig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmora {

void PrintTo(const ChatListRow& row, std::ostream* os) {
    *os << "{" << row.nick << ", " << row.ticked << "}";
}

namespace {

using test::cp;
using test::DialogRig;

// Ann: online member. Bob: offline member. Cid: online, not a member. Dan: banned.
struct ChatListTest : ::testing::Test {
    void SetUp() override {
        rig.member("1", "Ann");
        rig.member("2", "Bob");
        rig.listed("3", "Cid");
        rig.listed("4", "Dan");
        rig.contacts.setOnline("1", true);
        rig.contacts.setOnline("3", true);
        rig.contacts.setOnline("4", true);
        ASSERT_TRUE(rig.contacts.setBannedByUin("4", true));
    }

    DialogRig rig;
    ChatListEditor editor{rig.services};
};

TEST_F(ChatListTest, ListsTheContactsTickedForMembersOnlineOnesWhenFiltered) {
    EXPECT_EQ(editor.open(false),
              (std::vector<ChatListRow>{{"Ann", true}, {"Bob", true}, {"Cid", false}, {"Dan", false}}));
    EXPECT_EQ(editor.fill(true), (std::vector<ChatListRow>{{"Ann", true}, {"Cid", false}, {"Dan", false}}));
    EXPECT_EQ(rig.console.panelRefreshes(), 0) << "listing changes nobody's membership";
}

TEST_F(ChatListTest, TicksSetTheListedMembersAndLeaveTheUnlistedAlone) {
    // Filtered: Bob is offline, so not listed; his membership is not touched.
    std::vector<ChatListRow> rows = editor.open(true);
    ASSERT_EQ(rows.size(), 3u);
    rows[0].ticked = false; // Ann leaves
    rows[1].ticked = true;  // Cid joins
    editor.applyTicks(rows);
    EXPECT_FALSE(rig.contacts.isInChat("1"));
    EXPECT_TRUE(rig.contacts.isInChat("2"));
    EXPECT_TRUE(rig.contacts.isInChat("3"));
    EXPECT_TRUE(rig.refreshedThenRepaced());
    // "OK" applies the same ticks again, and the panel and the pace follow once more.
    editor.applyTicks(rows);
    EXPECT_EQ(rig.pacingAfterRefreshes, (std::vector<int>{1, 2}));
    EXPECT_TRUE(rig.contacts.isInChat("2"));
}

TEST_F(ChatListTest, ABannedContactStaysOutThoughItsTickShows) {
    std::vector<ChatListRow> rows = editor.open(false);
    ASSERT_EQ(rows[3].nick, "Dan");
    rows[3].ticked = true;
    editor.applyTicks(rows);
    EXPECT_FALSE(rig.contacts.isInChat("4"));
    EXPECT_TRUE(rig.contacts.isBanned("4"));
}

TEST_F(ChatListTest, NicksThatAreNotListedChangeNothing) {
    // Rows handed back for contacts that have left the list meanwhile, or never were.
    editor.applyTicks({{"Gone", true}, {"", true}, {"Ann", true}});
    EXPECT_EQ(rig.pairs(), (std::vector<std::string>{"1=Ann", "2=Bob", "3=Cid", "4=Dan"}));
    EXPECT_TRUE(rig.contacts.isInChat("1"));
    EXPECT_TRUE(rig.contacts.isInChat("2"));
}

TEST(ChatListEditor, OpeningSortsTheListAndMergesAccListIni) {
    DialogRig rig;
    rig.listed("1", "bob");
    rig.listed("2", "Alice");
    rig.storeFile({"count=2", "UIN0=3", cp("Name0=Вася"), "UIN1=1", "Name1=Robert"});
    ChatListEditor editor{rig.services};
    // Sorted first (Alice before bob by the lower-cased first letter), then the file's new
    // contact is merged at the end; the listed UIN 1 keeps its nick.
    EXPECT_EQ(editor.open(false),
              (std::vector<ChatListRow>{{"Alice", false}, {"bob", false}, {cp("Вася"), false}}));
    // Only the filling merges; a later opening sorts the merged contact in.
    EXPECT_EQ(editor.open(false),
              (std::vector<ChatListRow>{{cp("Вася"), false}, {"Alice", false}, {"bob", false}}));
}

} // namespace
} // namespace velmora
