// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/contact_dialogs.h"
#include "app/dialogs/remembered_fields.h"
#include "contacts/ini_file.h"

#include "dialogs_rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::box;
using test::cp;
using test::DialogRig;

// Drives ContactDialogs' add, delete and authorize actions and RememberedFields through a
// DialogRig. Each case reads four things afterwards: the DialogOutcome, the list in memory, the
// exact bytes of AccList.ini, and how often the member panel and the pacing were refreshed.
// addRefused builds the outcome the add dialog returns when it refuses: an error box whose text
// and caption go through cp like the dialog's own.
DialogOutcome addRefused(std::string_view utf8Text) {
    return DialogOutcome::refused(box(utf8Text, "Ошибка", MessageIcon::Error));
}

TEST(AddContactDialog, RefusalsFollowTheOrderOfTheChecksAndChangeNothing) {
    struct Case {
        const char* uin;
        const char* nick;
        const char* expected;
    };
    // Listed: 123 Bob. Empty UIN before empty nick, a taken nick before any fault of the
    // UIN's form, length before digits.
    const Case cases[] = {
        {"", "", "Введите UIN"},
        {"", "Eve", "Введите UIN"},
        {"456", "", "Введите ник"},
        {"12a", "Bob", "Контакт с таким ником уже есть в списке!"},
        {"456", "Bob", "Контакт с таким ником уже есть в списке!"},
        {"45a", "Eve", "UIN может содержать только цифры"},
        {"-45", "Eve", "UIN может содержать только цифры"},
        {"1234567890", "Eve", "UIN не может содержать больше 9 знаков"},
        {"12345678901a", "Eve", "UIN не может содержать больше 9 знаков"},
    };
    // A fresh rig per case, so no case sees another's file or list; each starts from the single
    // contact 123 Bob, loaded from the file.
    for (const Case& c : cases) {
        DialogRig rig;
        rig.storeFile({"count=1", "UIN0=123", "Name0=Bob"});
        rig.contacts.load();
        // The bytes before the call, so the check below proves a refusal writes nothing at all.
        const std::string before = rig.file();
        const DialogOutcome outcome = ContactDialogs(rig.services).addContact({c.uin, cp(c.nick)});
        EXPECT_EQ(outcome, addRefused(c.expected)) << c.uin << " / " << c.nick;
        EXPECT_EQ(rig.pairs(), std::vector<std::string>{"123=Bob"}) << c.uin;
        EXPECT_EQ(rig.file(), before) << c.uin;
        // A refusal does not touch the member panel either.
        EXPECT_EQ(rig.console.panelRefreshes(), 0) << c.uin;
    }
}

TEST(AddContactDialog, AListedUinTakesTheNewNickInTheListAndTheFile) {
    DialogRig rig;
    rig.storeFile({"count=2", "UIN0=7", "Name0=Ann", "UIN1=123", "Name1=Robert"});
    rig.contacts.load();
    // Making Robert a member first lets the check below show that a rename keeps the membership.
    ASSERT_TRUE(rig.contacts.setInChatByUin("123", true));
    // 123 is already listed as Robert, so adding it with the nick Bob renames it instead of
    // adding.
    EXPECT_EQ(ContactDialogs(rig.services).addContact({"123", "Bob"}), DialogOutcome::closed());
    EXPECT_EQ(rig.contacts.nickOf("123"), "Bob");
    EXPECT_TRUE(rig.contacts.isInChat("123")) << "a rename keeps the membership";
    IniFile ini;
    ini.loadBytes(rig.file());
    // The rename rewrites Name1 in place, and count stays 2, so no second entry for 123 is
    // appended.
    EXPECT_EQ(ini.value("Accounts", "Name1"), "Bob");
    EXPECT_EQ(ini.value("Accounts", "count"), "2");
    // The member panel shows the new nick.
    EXPECT_EQ(rig.console.panelRefreshes(), 1);
}

TEST(AddContactDialog, ANewContactIsStoredAndTheListReloadedFromTheFile) {
    DialogRig rig;
    // The file holds a contact this list has not loaded yet: the reload brings it in.
    rig.storeFile({"count=1", "UIN0=7", "Name0=FileOnly"});
    // The list in memory starts empty and is never loaded; only the file holds 7.
    EXPECT_EQ(ContactDialogs(rig.services).addContact({"123", cp("Вася")}), DialogOutcome::closed());
    EXPECT_EQ(rig.pairs(), (std::vector<std::string>{"123=" + cp("Вася"), "7=FileOnly"}));
    // The new pair is appended as index 1 and count goes from 1 to 2.
    EXPECT_EQ(rig.file(), "[Accounts]\r\ncount=2\r\nUIN0=7\r\nName0=FileOnly\r\nUIN1=123\r\nName1=" +
                              cp("Вася") + "\r\n");
    EXPECT_EQ(rig.console.panelRefreshes(), 1);
    // Adding the same pair again changes nothing and closes too.
    EXPECT_EQ(ContactDialogs(rig.services).addContact({"123", cp("Вася")}), DialogOutcome::closed());
    EXPECT_EQ(rig.pairs().size(), 2u);
}

TEST(RememberedFields, CancelRestoresWhatTheMostRecentOpeningFound) {
    RememberedFields remembered;
    EXPECT_EQ(remembered.restore(), ContactFields{}) << "nothing opened yet";
    // The add dialog is opened showing the texts its fields kept from last time; the
    // operator types over them; "Отмена" brings back the texts of the opening.
    ContactFields addFields{"123", "Bob"};
    // remember keeps the texts found at opening; the assignment that follows stands for the
    // operator typing over them.
    remembered.remember(addFields);
    addFields = {"999", "typed"};
    addFields = remembered.restore();
    EXPECT_EQ(addFields, (ContactFields{"123", "Bob"}));
    // One pair serves all five dialogs: opening the ban dialog while the add dialog is still
    // open makes the add dialog's cancel restore the ban dialog's texts.
    remembered.remember({"555", "Eve"});
    EXPECT_EQ(remembered.restore(), (ContactFields{"555", "Eve"}));
}

TEST(DeleteContactDialog, OutcomesByWhatTheFileAndTheListHold) {
    struct Case {
        const char* what;
        ContactFields fields;
        DialogOutcome expected;
        std::vector<std::string> listAfter;
        std::string fileAfter; ///< the [Accounts] lines
        int panelRefreshes;
        std::vector<int> pacingAfterRefreshes;
    };
    // Before each case: the file holds A, B, C; the list has loaded them plus M in memory,
    // and B is a chat member.
    const std::string head = "[Accounts]\r\n";
    // The first two cases give the same result: B is found once by nick and once by UIN 2. The UIN
    // wins even though the nick field says C.
    const Case cases[] = {
        {"by nick: the first contact with it and the entry whose Name matches",
         {"", "B"},
         DialogOutcome::closed(),
         {"1=A", "3=C", "9=M"},
         head + "count=2\r\nUIN0=1\r\nName0=A\r\nUIN1=3\r\nName1=C\r\n",
         1,
         {1}},
        {"by UIN, the nick field ignored",
         {"2", "C"},
         DialogOutcome::closed(),
         {"1=A", "3=C", "9=M"},
         head + "count=2\r\nUIN0=1\r\nName0=A\r\nUIN1=3\r\nName1=C\r\n",
         1,
         {1}},
        {"a contact only in memory leaves the list; the file stays",
         {"9", ""},
         DialogOutcome::closed(),
         {"1=A", "2=B", "3=C"},
         head + "count=3\r\nUIN0=1\r\nName0=A\r\nUIN1=2\r\nName1=B\r\nUIN2=3\r\nName2=C\r\n",
         1,
         {1}},
        {"nobody with the UIN: closes all the same",
         {"4", ""},
         DialogOutcome::closed(),
         {"1=A", "2=B", "3=C", "9=M"},
         head + "count=3\r\nUIN0=1\r\nName0=A\r\nUIN1=2\r\nName1=B\r\nUIN2=3\r\nName2=C\r\n",
         1,
         {1}},
        {"both fields empty: closes and refreshes the panel only",
         {"", ""},
         DialogOutcome::closed(),
         {"1=A", "2=B", "3=C", "9=M"},
         head + "count=3\r\nUIN0=1\r\nName0=A\r\nUIN1=2\r\nName1=B\r\nUIN2=3\r\nName2=C\r\n",
         1,
         {}},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        // Same start for every case: A, B and C in the file and loaded, M only in memory, and B,
        // UIN 2, a chat member.
        rig.storeFile({"count=3", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN2=3", "Name2=C"});
        rig.contacts.load();
        rig.listed("9", "M");
        ASSERT_TRUE(rig.contacts.setInChatByUin("2", true));
        EXPECT_EQ(ContactDialogs(rig.services).deleteContact(c.fields), c.expected) << c.what;
        EXPECT_EQ(rig.pairs(), c.listAfter) << c.what;
        // After a file delete the remaining entries are renumbered, so C moves from index 2 to
        // index 1 and count drops from 3 to 2.
        EXPECT_EQ(rig.file(), c.fileAfter) << c.what;
        EXPECT_EQ(rig.console.panelRefreshes(), c.panelRefreshes) << c.what;
        // {1} means the pacing was recomputed once, after the single panel refresh; with both
        // fields empty it is not recomputed at all.
        EXPECT_EQ(rig.pacingAfterRefreshes, c.pacingAfterRefreshes) << c.what;
    }
}

TEST(DeleteContactDialog, ACountOfZeroClosesAndLeavesTheContactListed) {
    DialogRig rig;
    // The file names 1 under UIN0 but its count is 0; contact 1 is put into memory by listed, not
    // loaded.
    rig.storeFile({"count=0", "UIN0=1", "Name0=A"});
    rig.listed("1", "A");
    EXPECT_EQ(ContactDialogs(rig.services).deleteContact({"1", ""}), DialogOutcome::closed());
    EXPECT_TRUE(rig.contacts.containsUin("1"));
    EXPECT_EQ(rig.console.panelRefreshes(), 0);
}

TEST(DeleteContactDialog, ABusyFileKeepsTheDialogOpenAndChangesNothing) {
    DialogRig rig;
    rig.storeFile({"count=1", "UIN0=1", "Name0=A"});
    rig.contacts.load();
    std::optional<DialogOutcome> outcome;
    // Another holder of AccList.ini's lock: the delete's wait runs out.
    const auto access = rig.contacts.accListFile().access([&](IniFile&) {
        outcome = ContactDialogs(rig.services).deleteContact({"1", ""});
        return false;
    });
    // Done belongs to this outer access; the inner delete's result is kept in outcome.
    ASSERT_EQ(access, AccListFile::Access::Done);
    EXPECT_EQ(outcome, DialogOutcome::stayOpen());
    EXPECT_TRUE(rig.contacts.containsUin("1"));
    // The file keeps its exact bytes, and the contact stays listed.
    EXPECT_EQ(rig.file(), "[Accounts]\r\ncount=1\r\nUIN0=1\r\nName0=A\r\n");
    EXPECT_EQ(rig.console.panelRefreshes(), 0);
}

TEST(AuthorizeDialog, RefusalsAreWarningsThatSendNothing) {
    struct Case {
        const char* uin;
        const char* nick;
        const char* expected;
    };
    // Listed: 123 Bob.
    const Case cases[] = {
        {"", "", "Введите UIN либо ник."},
        {"", "Nobody", "Контакт не найден в списке. Введите другой ник."},
        {"", "bob", "Контакт не найден в списке. Введите другой ник."},  // nicks match exactly
        {"123456789012", "", "Слишком длинный UIN. Введите другой."},    // 12 digits
        {"12345678901a", "Bob", "Слишком длинный UIN. Введите другой."}, // length before digits
        {"12a", "", "UIN может содержать только цифры. Введите другой UIN."},
        {" 123", "Bob", "UIN может содержать только цифры. Введите другой UIN."},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.listed("123", "Bob");
        const DialogOutcome outcome = ContactDialogs(rig.services).authorizeContact({c.uin, c.nick});
        EXPECT_EQ(outcome,
                  DialogOutcome::refused(box(c.expected, "Авторизация невозможна", MessageIcon::Warning)))
            << c.uin << " / " << c.nick;
        // A refusal neither sends a grant through the session nor logs a console line.
        EXPECT_TRUE(rig.session.grants().empty()) << c.uin;
        EXPECT_TRUE(rig.console.lines().empty()) << c.uin;
    }
}

TEST(AuthorizeDialog, GrantsAndLogsTheUinWithTheListedNick) {
    struct Case {
        const char* uin;
        const char* nick;
        const char* grantedUin;
        const char* loggedNick;
    };
    // Listed: 123 Bob.
    const Case cases[] = {
        {"12345678901", "", "12345678901", ""}, // 11 digits, unlisted: granted, empty parentheses
        {"", "Bob", "123", "Bob"},              // by nick
        {"123", "Other", "123", "Bob"},         // the UIN wins; the listed nick is logged
        {"456", "Bob", "456", ""},              // the nick field is ignored when a UIN is given
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.listed("123", "Bob");
        EXPECT_EQ(ContactDialogs(rig.services).authorizeContact({c.uin, c.nick}), DialogOutcome::closed())
            << c.uin;
        // Exactly one grant, for the UIN the dialog settled on.
        EXPECT_EQ(rig.session.grants(), std::vector<std::string>{c.grantedUin}) << c.uin;
        const auto lines = rig.console.lines();
        ASSERT_EQ(lines.size(), 1u) << c.uin;
        // The logged line is the prefix, the granted UIN and the listed nick in parentheses. The
        // parentheses are empty for an unlisted UIN even when a nick was typed.
        EXPECT_EQ(lines[0].text,
                  cp("Произведена авторизация контакта: ") + c.grantedUin + " (" + c.loggedNick + ")");
        EXPECT_FALSE(lines[0].toHistory) << "saveSystemHistory is off by default";
    }
}

TEST(AuthorizeDialog, TheLogLineGoesToTheHistoryWhenSystemLinesAreKept) {
    DialogRig rig;
    // With saveSystemHistory on, the same log line is marked for the history as well.
    rig.settings.update([](Settings& s) { s.saveSystemHistory = true; });
    ASSERT_EQ(ContactDialogs(rig.services).authorizeContact({"42", ""}), DialogOutcome::closed());
    const auto lines = rig.console.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].toHistory);
}

} // namespace
} // namespace velmora
