// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/command_table.h"
#include "chat/default_commands.h"
#include "common/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using R = CommandResult;

// /in, /out, /chat with ids 1 to 3: small enough to see which entry a result comes from.
CommandTable threeCommands() {
    CommandTable table;
    EXPECT_EQ(table.addCommand(1, "/in", "p1", "a1"), R::Done);
    EXPECT_EQ(table.addCommand(2, "/out", "p2", "a2"), R::Done);
    EXPECT_EQ(table.addCommand(3, "/chat", "p3", "a3"), R::Done);
    return table;
}

// Holds the built-in table as this source spells it, with param and about in UTF-8, so every check
// converts them to Windows-1251 bytes before comparing; names are ASCII and are compared as they
// stand.
TEST(DefaultCommands, ThirtyCommandsInIdOrderWithoutRights) {
    struct BuiltIn {
        std::uint16_t id;
        const char* name;
        const char* param; // UTF-8
        const char* about; // UTF-8
    };
    // Written out in full: the ids are what the chat's logic is bound to, the texts what the
    // help list and the grid show.
    const BuiltIn builtIn[] = {
        {1, "/in", "ник", "вход в чат/сменить ник"},
        {2, "/out", "", "выход из чата"},
        {3, "/chat", "", "список присутствующих в чате"},
        {4, "/login", "пароль", "доступ к управлению чатом"},
        {5, "/logout", "", "выйти из управления чатом"},
        {6, "/histon", "", "вкл. сохранение истории чата"},
        {7, "/histoff", "", "откл. сохранение истории чата"},
        {8, "/syson", "", "вкл. сохр. сист. сообщ. в истории"},
        {9, "/sysoff", "", "откл. сохр. сист. сообщ. в истории"},
        {10, "/sayon", "", "вкл. уведомление о выходе"},
        {11, "/sayoff", "", "откл. уведомление о выходе"},
        {12, "/exton", "", "вкл. режим экстрим"},
        {13, "/extoff", "", "откл. режим экстрим"},
        {14, "/psevon", "", "вкл. рассылку псевдокоманд"},
        {15, "/psevoff", "", "откл. рассылку псевдокоманд"},
        {16, "/admon", "", "вкл. уведомление о вып. команды"},
        {17, "/admoff", "", "откл. уведомление о вып. команды"},
        {18, "/on", "", "вкл. бот чата"},
        {19, "/off", "", "откл. бот чата"},
        {20, "/opt", "", "настройки чата"},
        {21, "/online", "", "список онлайн контактов"},
        {22, "/add", "UIN", "добавить контакт в чат"},
        {23, "/sub", "UIN", "удалить контакт из чата"},
        {24, "/kick", "UIN", "кикнуть указанный UIN"},
        {25, "/ban", "UIN", "забанить указанный UIN"},
        {26, "/unban", "UIN", "разбанить указанный UIN"},
        {27, "/banlist", "UIN", "список забаненных контактов"}, // the hint stands without an argument
        {28, "/mpwd", "пароль", "сменить пароль модератора"},
        {29, "/apwd", "пароль", "сменить пароль администратора"},
        {30, "/?", "", "список доступных команд"},
    };
    const CommandTable table = defaultCommandTable();
    // ASSERT rather than EXPECT because the loop below indexes entries()[i] up to the size of
    // builtIn, and a shorter table would be read past its end.
    ASSERT_EQ(table.entries().size(), std::size(builtIn));
    for (std::size_t i = 0; i < std::size(builtIn); ++i) {
        const BuiltIn& c = builtIn[i];
        // Position i must hold id i + 1 with rights false, so this pins the order of the entries
        // as well as their contents.
        EXPECT_EQ(table.entries()[i],
                  (CommandEntry{c.id, false, c.name, cp1251::fromUtf8(c.param), cp1251::fromUtf8(c.about)}))
            << c.name;
        EXPECT_EQ(validateCommandName(c.name), R::Done) << c.name;
        // For every built-in command, findCommand and commandName must invert each other: the name
        // gives the id and the id gives the name back.
        EXPECT_EQ(table.findCommand(c.name), c.id);
        EXPECT_EQ(table.commandName(c.id), c.name);
        EXPECT_EQ(table.commandParam(c.id), cp1251::fromUtf8(c.param)) << c.name;
        EXPECT_EQ(table.commandAbout(c.id), cp1251::fromUtf8(c.about)) << c.name;
    }
    // The overlay tests index defaultCommands() as builtIn[id - 1], so it must list the same
    // entries in the same order as defaultCommandTable().
    EXPECT_TRUE(std::ranges::equal(defaultCommands(), table.entries()));
}

TEST(CommandTable, ResultCodesKeepTheirNumbers) {
    // The settings dialog picks its warning by these numbers.
    const std::pair<CommandResult, int> codes[] = {
        {R::Done, 0},    {R::TableEmpty, 1},   {R::NameTaken, 2}, {R::NoSuchId, 3},
        {R::IdTaken, 4}, {R::NameHasSpace, 5}, {R::NameEmpty, 6},
    };
    // Casting to int checks the enumerator values themselves, so reordering or inserting an
    // enumerator fails here.
    for (const auto& [result, number] : codes)
        EXPECT_EQ(static_cast<int>(result), number);
}

// One call against the three-entry table: what labels a failure, id and name are the arguments,
// and expected is the result.
struct ChangeCase {
    const char* what;
    std::uint16_t id;
    std::string name;
    CommandResult expected;
};

// The name's form alone gives NameHasSpace or NameEmpty. Against the entries, the first one in
// table order that matches the id or the name decides. For example, id 2 with "/in" meets entry
// 1's name before entry 2's id, so the result is NameTaken.
TEST(CommandTable, AddResultsInOrderOfTheChecks) {
    const std::vector<ChangeCase> cases = {
        {"only a space", 9, " ", R::NameHasSpace},
        {"space inside", 9, "/a b", R::NameHasSpace},
        {"empty", 9, "", R::NameEmpty},
        {"id taken", 2, "/new", R::IdTaken},
        {"name taken", 9, "/chat", R::NameTaken},
        {"first matching entry decides: entry 1 has the name", 2, "/in", R::NameTaken},
        {"first matching entry decides: entry 1 has the id", 1, "/out", R::IdTaken},
        {"name compared case-sensitively", 9, "/IN", R::Done},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh table, so an add that succeeds cannot change what a later case
        // expects.
        CommandTable table = threeCommands();
        EXPECT_EQ(table.addCommand(c.id, c.name, "p", "a"), c.expected) << c.what;
        // A refused add must leave three entries; only Done grows the table to four.
        EXPECT_EQ(table.entries().size(), c.expected == R::Done ? 4u : 3u) << c.what;
    }
    CommandTable table = threeCommands();
    ASSERT_EQ(table.addCommand(9, "/new", "p9", "a9"), R::Done);
    // A new entry goes to the end with rights false.
    EXPECT_EQ(table.entries().back(), (CommandEntry{9, false, "/new", "p9", "a9"}));
}

TEST(CommandTable, RenameAndUpdateResults) {
    // Renaming an entry to its own name is Done, so the clash check passes over the entry being
    // changed. In the last case, id 9 with "/chat" meets entry 3's name before the walk could end
    // without finding id 9.
    const std::vector<ChangeCase> cases = {
        {"own name", 2, "/out", R::Done},
        {"new name", 2, "/exit", R::Done},
        {"only a space", 2, " ", R::NameHasSpace},
        {"a line feed counts as a space", 2, "/a\nb", R::NameHasSpace},
        {"a carriage return counts as a space", 2, "/ab\r", R::NameHasSpace},
        {"only a line break", 2, "\r\n", R::NameHasSpace},
        {"empty", 2, "", R::NameEmpty},
        {"taken by an earlier entry", 2, "/in", R::NameTaken},
        {"taken by a later entry", 2, "/chat", R::NameTaken},
        {"no such id", 9, "/x", R::NoSuchId},
        {"a clash stops the walk before the missing id shows", 9, "/chat", R::NameTaken},
    };
    for (const auto& c : cases) {
        CommandTable renamed = threeCommands();
        // renameCommand and updateCommand run on separate tables with the same id and name and
        // must give the same result.
        EXPECT_EQ(renamed.renameCommand(c.id, c.name), c.expected) << c.what;
        CommandTable updated = threeCommands();
        EXPECT_EQ(updated.updateCommand(c.id, c.name, "P", "A"), c.expected) << c.what;
        // On Done, entry 2 (index 1) takes the new name; renameCommand keeps p2 and a2, while
        // updateCommand replaces them with P and A.
        if (c.expected == R::Done) {
            EXPECT_EQ(renamed.entries()[1], (CommandEntry{2, false, c.name, "p2", "a2"})) << c.what;
            EXPECT_EQ(updated.entries()[1], (CommandEntry{2, false, c.name, "P", "A"})) << c.what;
        } else {
            // On any refusal both tables must be untouched, so neither call may change an entry
            // before all its checks have passed.
            EXPECT_EQ(renamed.entries()[1], (CommandEntry{2, false, "/out", "p2", "a2"})) << c.what;
            EXPECT_EQ(updated.entries()[1], (CommandEntry{2, false, "/out", "p2", "a2"})) << c.what;
        }
    }
    CommandTable empty;
    EXPECT_EQ(empty.renameCommand(1, "/x"), R::TableEmpty);
    // An empty table gives TableEmpty even for an empty name, so emptiness is reported before any
    // check on the name.
    EXPECT_EQ(empty.renameCommand(1, ""), R::TableEmpty); // the empty table is reported first
    EXPECT_EQ(empty.updateCommand(1, " ", "", ""), R::TableEmpty);
}

TEST(CommandTable, RightsAndLookups) {
    CommandTable table = threeCommands();
    // A missing id gives NoSuchId here, while commandRights below reads false for it rather than
    // failing.
    EXPECT_EQ(table.setCommandRights(9, true), R::NoSuchId);
    EXPECT_EQ(table.setCommandRights(3, true), R::Done);
    EXPECT_TRUE(table.commandRights(3));
    EXPECT_FALSE(table.commandRights(2));
    EXPECT_FALSE(table.commandRights(9));
    EXPECT_EQ(table.findCommand("/chat"), 3);
    // findCommand compares names case-sensitively and returns 0 when nothing matches, including
    // the empty name.
    EXPECT_EQ(table.findCommand("/Chat"), 0);
    EXPECT_EQ(table.findCommand(""), 0);
    // The text lookups give empty strings for an id that is not in the table.
    EXPECT_EQ(table.commandName(9), "");
    EXPECT_EQ(table.commandParam(9), "");
    EXPECT_EQ(table.commandAbout(9), "");

    table.clearTable();
    EXPECT_TRUE(table.empty());
    // Once the table is cleared, setCommandRights reports TableEmpty instead of NoSuchId.
    EXPECT_EQ(table.setCommandRights(3, true), R::TableEmpty);
    EXPECT_FALSE(table.commandRights(3));
    EXPECT_EQ(table.findCommand("/chat"), 0);
}

TEST(CommandTable, CopyIsDeepAndInOrder) {
    CommandTable source = threeCommands();
    ASSERT_EQ(source.setCommandRights(1, true), R::Done);
    // The copy is then updated, has its rights changed and is cleared, and the source must still
    // hold its three entries with entry 1's rights true.
    CommandTable copy = copyTable(source);
    EXPECT_TRUE(std::ranges::equal(copy.entries(), source.entries()));

    ASSERT_EQ(copy.updateCommand(1, "/enter", "x", "y"), R::Done);
    ASSERT_EQ(copy.setCommandRights(1, false), R::Done);
    copy.clearTable();
    EXPECT_EQ(source.entries()[0], (CommandEntry{1, true, "/in", "p1", "a1"}));
    EXPECT_EQ(source.entries().size(), 3u);
}

} // namespace
} // namespace velmora
