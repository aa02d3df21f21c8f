// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/own_account.h"
#include "contacts/contact_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Checks OwnAccount, which keeps the account's UIN, nick and password. It loads them from the
// [User] section of AccList.ini and from options.dat. confirm writes the [User] section back and
// moves the account's chat membership in the shared ContactList. The fixture counts each call of
// the membership callback that OwnAccount is given.
struct OwnAccountTest : ::testing::Test {
    test::TempDir dir;
    ContactList contacts{dir.file("AccList.ini")};
    int membershipChanges = 0;
    OwnAccount account{contacts, [this] { ++membershipChanges; }};
};

TEST_F(OwnAccountTest, LoadsUinAndNickFromTheUserSectionAndThePasswordFromTheSettingsFile) {
    dir.write("AccList.ini", "[User]\r\nUIN=111\r\nName=Bot\r\n");
    // A 413-byte options.dat, zero apart from three bytes; with it, the password must load as
    // "pw".
    std::string options(413, '\0');
    options[8] = 2;
    options[9] = static_cast<char>('p' ^ 0xC5);
    options[10] = static_cast<char>('w' ^ 0xC5);
    dir.write("options.dat", options);
    const OwnAccount::Loaded loaded = account.load(dir.path());
    EXPECT_FALSE(loaded.passwordFieldMissing);
    EXPECT_EQ(account.uin(), "111");
    EXPECT_EQ(account.nick(), "Bot");
    EXPECT_EQ(account.password(), "pw");
}

TEST_F(OwnAccountTest, MissingFilesLeaveEmptyFieldsAndSwitchPasswordSavingOff) {
    // A fresh folder holds neither file, so the fields stay empty and the missing password field
    // is reported.
    const OwnAccount::Loaded loaded = account.load(dir.path());
    EXPECT_TRUE(loaded.passwordFieldMissing);
    EXPECT_EQ(account.uin(), "");
    EXPECT_EQ(account.password(), "");
}

TEST_F(OwnAccountTest, ChangingTheUinMovesTheChatMembershipAndRewritesTheUserSection) {
    ASSERT_EQ(account.confirm("111", "pw", "Bot"), OwnAccount::Confirmed::Done);
    EXPECT_TRUE(contacts.isInChat("111"));
    // A new UIN takes the membership away from 111 and gives it to 222. The file then holds only
    // the [User] section with the new values.
    ASSERT_EQ(account.confirm("222", "pw", "Bot2"), OwnAccount::Confirmed::Done);
    EXPECT_FALSE(contacts.isInChat("111"));
    EXPECT_TRUE(contacts.isInChat("222"));
    EXPECT_EQ(dir.read("AccList.ini"), "[User]\r\nUIN=222\r\nName=Bot2\r\n");
    // One membership change for each of the two confirms.
    EXPECT_EQ(membershipChanges, 2);
}

TEST_F(OwnAccountTest, NickOfAnotherContactLeavesTheAccountUnlistedAndOutOfTheChat) {
    // Bot is already the nick of contact 5, so 111 is neither added to the list nor put in the
    // chat, though the [User] section is still written.
    ASSERT_EQ(contacts.add("5", "Bot"), AddResult::Added);
    ASSERT_EQ(account.confirm("111", "pw", "Bot"), OwnAccount::Confirmed::Done);
    EXPECT_FALSE(contacts.containsUin("111"));
    EXPECT_FALSE(contacts.isInChat("111"));
    EXPECT_EQ(dir.read("AccList.ini"), "[User]\r\nUIN=111\r\nName=Bot\r\n");
}

TEST_F(OwnAccountTest, LineBreaksInTheNickNeverReachTheFile) {
    ASSERT_EQ(account.confirm("111", "pw", "Bot\r\n[Accounts]"), OwnAccount::Confirmed::Done);
    // The CR and the LF each become a space, so the text after them stays on the Name line instead
    // of starting a section.
    EXPECT_EQ(dir.read("AccList.ini"), "[User]\r\nUIN=111\r\nName=Bot  [Accounts]\r\n");
}

} // namespace
} // namespace velmora
