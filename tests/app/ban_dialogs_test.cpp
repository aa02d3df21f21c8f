// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/ban_dialogs.h"

#include "dialogs_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::cp;
using test::DialogRig;

// The refused outcome every not-found report is expected to give: the ban-refusal caption with an
// error icon.
DialogOutcome banRefused(const std::string& text) {
    return DialogOutcome::refused({text, cp("Невозможно забанить контакт"), MessageIcon::Error});
}

// An unlisted UIN with no nick, or a nick with no exact match, is refused with a message that
// quotes the field; "bob" does not find "Bob". An empty nick leaves two spaces in the message. The
// list, the ban, the membership, the panel and the pacing all stay as they were.
TEST(BanDialog, AContactThatCannotBeFoundIsReportedAndNothingChanges) {
    struct Case {
        ContactFields fields;
        std::string expected;
    };
    // Listed: 123 Bob, a member. The text after a nick breaks with LF, after a UIN with CR LF.
    const Case cases[] = {
        {{"", "Nobody"}, cp("Контакт Nobody не найден в списке.\nУкажите UIN и ник, чтобы добавить.")},
        {{"", ""}, cp("Контакт  не найден в списке.\nУкажите UIN и ник, чтобы добавить.")},
        {{"", "bob"}, cp("Контакт bob не найден в списке.\nУкажите UIN и ник, чтобы добавить.")},
        {{"456", ""}, cp("Контакт 456 не найден в списке.\r\nУкажите UIN и ник, чтобы добавить.")},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.member("123", "Bob");
        EXPECT_EQ(BanDialogs(rig.services).banContact(c.fields), banRefused(c.expected)) << c.fields.nick;
        EXPECT_EQ(rig.pairs(), std::vector<std::string>{"123=Bob"});
        EXPECT_FALSE(rig.contacts.isBanned("123"));
        EXPECT_TRUE(rig.contacts.isInChat("123"));
        EXPECT_EQ(rig.console.panelRefreshes(), 0);
        EXPECT_TRUE(rig.pacingAfterRefreshes.empty());
    }
}

// When a UIN is given it wins over the nick field. The banned contact leaves the chat but stays
// listed, the other member is untouched, and the panel is refreshed before the pacing is redone.
TEST(BanDialog, BansAListedMemberByUinOrNickAndTheChatFollows) {
    struct Case {
        const char* what;
        ContactFields fields;
    };
    const Case cases[] = {
        {"by UIN", {"123", ""}},
        {"by UIN, the nick field ignored", {"123", "Other"}},
        {"by nick", {"", "Bob"}},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.member("123", "Bob");
        rig.member("7", "Ann");
        EXPECT_EQ(BanDialogs(rig.services).banContact(c.fields), DialogOutcome::closed()) << c.what;
        EXPECT_TRUE(rig.contacts.isBanned("123")) << c.what;
        EXPECT_FALSE(rig.contacts.isInChat("123")) << c.what;
        EXPECT_EQ(rig.pairs(), (std::vector<std::string>{"123=Bob", "7=Ann"})) << c.what;
        EXPECT_FALSE(rig.contacts.isBanned("7")) << c.what;
        EXPECT_TRUE(rig.refreshedThenRepaced()) << c.what;
    }
}

// An unlisted UIN given with a nick is added and banned in memory only; AccList.ini stays byte for
// byte as it was.
TEST(BanDialog, AnUnlistedUinWithANickIsAddedAndBannedButNotStored) {
    DialogRig rig;
    rig.storeFile({"count=1", "UIN0=7", "Name0=Ann"});
    rig.contacts.load();
    const std::string before = rig.file();
    EXPECT_EQ(BanDialogs(rig.services).banContact({"456", cp("Вася")}), DialogOutcome::closed());
    EXPECT_EQ(rig.pairs(), (std::vector<std::string>{"7=Ann", "456=" + cp("Вася")}));
    EXPECT_TRUE(rig.contacts.isBanned("456"));
    EXPECT_EQ(rig.file(), before) << "the ban list keeps it, AccList.ini does not";
    EXPECT_TRUE(rig.refreshedThenRepaced());
}

// When the add itself is refused (letters in the UIN, a ten-digit UIN, or the nick of another
// listed UIN), the dialog closes with no message and nobody is banned, not even the nick's owner.
TEST(BanDialog, ARefusedAddBansNobodyAndClosesSilently) {
    struct Case {
        const char* what;
        ContactFields fields;
    };
    // Listed: 7 Ann, a member.
    const Case cases[] = {
        {"letters in the UIN", {"45a", "Eve"}},
        {"a UIN of ten digits", {"1234567890", "Eve"}},
        {"the nick of another UIN", {"456", "Ann"}},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.member("7", "Ann");
        EXPECT_EQ(BanDialogs(rig.services).banContact(c.fields), DialogOutcome::closed()) << c.what;
        EXPECT_EQ(rig.pairs(), std::vector<std::string>{"7=Ann"}) << c.what;
        EXPECT_FALSE(rig.contacts.isBanned("7")) << c.what << ": the nick's owner is not the one banned";
        EXPECT_TRUE(rig.contacts.isInChat("7")) << c.what;
    }
}

TEST(UnbanDialog, LiftsTheBanAndTheWrongPasswordCountWithoutReturningToTheChat) {
    struct Case {
        const char* what;
        ContactFields fields;
    };
    const Case cases[] = {
        {"by UIN", {"123", ""}},
        {"by UIN, the nick field ignored", {"123", "Ann"}},
        {"by nick", {"", "Bob"}},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.listed("123", "Bob");
        rig.listed("7", "Ann");
        rig.contacts.setPasswordAttemptLimit(3);
        // With the limit at 3, two wrong passwords stay under it, so each registerBadPassword call
        // returns false.
        for (int i = 0; i < 2; ++i)
            ASSERT_FALSE(rig.contacts.registerBadPassword("123"));
        ASSERT_TRUE(rig.contacts.setBannedByUin("123", true));
        ASSERT_TRUE(rig.contacts.setBannedByUin("7", true));
        // Unbanning 123 lifts its ban and resets its wrong-password count from 2 to 0, but does
        // not bring it back into the chat. UIN 7 stays banned, and since 123 was not a member
        // while banned, the panel is not refreshed.
        EXPECT_EQ(BanDialogs(rig.services).unbanContact(c.fields), DialogOutcome::closed()) << c.what;
        EXPECT_FALSE(rig.contacts.isBanned("123")) << c.what;
        EXPECT_TRUE(rig.contacts.isBanned("7")) << c.what;
        EXPECT_FALSE(rig.contacts.isInChat("123")) << c.what;
        EXPECT_EQ(rig.contacts.findByUin("123")->badPasswordCount, 0u) << c.what;
        // Nobody's membership changed.
        EXPECT_EQ(rig.console.panelRefreshes(), 0) << c.what;
    }
}

// A UIN or nick that matches nobody, or two empty fields, closes the dialog with no message, and
// the existing ban stays.
TEST(UnbanDialog, NobodyToUnbanClosesSilently) {
    for (const ContactFields& fields :
         {ContactFields{"456", ""}, ContactFields{"", "Nobody"}, ContactFields{}}) {
        DialogRig rig;
        rig.listed("123", "Bob");
        ASSERT_TRUE(rig.contacts.setBannedByUin("123", true));
        EXPECT_EQ(BanDialogs(rig.services).unbanContact(fields), DialogOutcome::closed()) << fields.uin;
        EXPECT_TRUE(rig.contacts.isBanned("123"));
        EXPECT_EQ(rig.pairs(), std::vector<std::string>{"123=Bob"});
        EXPECT_EQ(rig.console.panelRefreshes(), 0);
    }
}

TEST(UnbanDialog, UnbanningAMemberTakesItOutOfTheChatAndTheChatFollows) {
    // Lifting a ban takes the contact out of the chat, like every change of the flag; for a
    // member that was never banned this is a change of the members.
    for (const ContactFields& fields : {ContactFields{"123", ""}, ContactFields{"", "Bob"}}) {
        DialogRig rig;
        rig.member("123", "Bob");
        // The member was never banned, yet the unban takes it out of the chat, so the panel is
        // refreshed and then the pacing is redone.
        EXPECT_EQ(BanDialogs(rig.services).unbanContact(fields), DialogOutcome::closed());
        EXPECT_FALSE(rig.contacts.isInChat("123"));
        EXPECT_TRUE(rig.refreshedThenRepaced()) << fields.uin << fields.nick;
    }
}

} // namespace
} // namespace velmora
