// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/built_in_passwords.h"

#include "chat/command_table.h"
#include "chat/default_commands.h"

#include "support/cp1251_literal.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::cp;

// A warning is built only for passwords equal to the built-in word, in a plural or singular form.
// It lists the chat command, the settings dialog and the account tool option for each such
// password, and it is nullopt when neither password is built in.
TEST(BuiltInPasswordWarning, NamesThePasswordsStillBuiltInAndEveryWayToChangeThem) {
    const CommandTable commands = defaultCommandTable();
    struct Case {
        std::string admin, moderator;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"tulpen", "tulpen",
         cp("Внимание: пароли администратора и модератора встроенные, их знает каждый. "
            "Смените их: /apwd и /mpwd в чате, «Опции» > «Настройки» в окне программы или "
            "velmora-account --admin-password ПАРОЛЬ --moderator-password ПАРОЛЬ.")},
        {"tulpen", "m0der",
         cp("Внимание: пароль администратора встроенный, его знает каждый. "
            "Смените его: /apwd в чате, «Опции» > «Настройки» в окне программы или "
            "velmora-account --admin-password ПАРОЛЬ.")},
        {"adm1n", "tulpen",
         cp("Внимание: пароль модератора встроенный, его знает каждый. "
            "Смените его: /mpwd в чате, «Опции» > «Настройки» в окне программы или "
            "velmora-account --moderator-password ПАРОЛЬ.")},
        {"adm1n", "m0der", std::nullopt},
        // Only the word itself is built in: an empty password (no login at all) or a longer
        // one is the operator's own.
        {"", "tulpen2", std::nullopt},
        {"Tulpen", "tulpe", std::nullopt},
    };
    // Comparing with c.expected checks both the exact text and that no warning is given for the
    // nullopt cases.
    for (const Case& c : cases) {
        Settings settings;
        settings.adminPassword = c.admin;
        settings.moderatorPassword = c.moderator;
        EXPECT_EQ(builtInPasswordWarning(settings, commands), c.expected) << c.admin << " / " << c.moderator;
    }
}

TEST(BuiltInPasswordWarning, OffersTheCommandsByTheirNamesInTheTableAndLeavesOutMissingOnes) {
    // A default Settings holds the built-in password for both roles, so each call below gives the
    // plural wording.
    const Settings builtIn;
    CommandTable renamed = defaultCommandTable();
    // Renaming id 29 changes the admin command in the warning to /adminpw, so the warning takes
    // command names from the table it is given rather than from fixed text.
    ASSERT_EQ(renamed.renameCommand(29, "/adminpw"), CommandResult::Done);
    const auto warning = builtInPasswordWarning(builtIn, renamed);
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find(cp("Смените их: /adminpw и /mpwd в чате, ")), std::string::npos) << *warning;

    // A table holding only id 28 offers /mpwd alone. An empty table leaves out the chat part, so
    // the warning goes straight to the settings dialog.
    CommandTable onlyModerator;
    ASSERT_EQ(onlyModerator.addCommand(28, "/mpwd", "", ""), CommandResult::Done);
    EXPECT_NE(builtInPasswordWarning(builtIn, onlyModerator)->find(cp("Смените их: /mpwd в чате, ")),
              std::string::npos);

    const CommandTable none;
    EXPECT_NE(builtInPasswordWarning(builtIn, none)->find(cp("Смените их: «Опции» > «Настройки»")),
              std::string::npos);
}

} // namespace
} // namespace velmora
