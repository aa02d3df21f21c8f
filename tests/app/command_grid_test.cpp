// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_grid.h"

#include "chat/default_commands.h"
#include "support/cp1251_literal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using test::cp;

constexpr std::size_t kChatRow = 2; // "/chat", id 3

// Each test loads the default table into the grid. Edits change only the grid's rows;
// finishedTable() builds a separate result, so the live table is never changed.
class CommandGridTest : public ::testing::Test {
  protected:
    CommandGridTest() { grid.load(live); }

    /// Edits a row's name as the grid's editor does: opens, types, ends.
    std::optional<std::string> edit(std::size_t row, const std::string& text) {
        // editingStarted takes the row's current name as the one to fall back to, and editingEnded
        // returns the warning text, or nullopt when the name is accepted.
        grid.editingStarted(row);
        return grid.editingEnded(row, text);
    }
    // Builds a fresh finished table on each call and reads one command's name from it by id.
    std::string finishedName(std::uint16_t id) const { return grid.finishedTable().commandName(id); }

    CommandTable live = defaultCommandTable();
    CommandGrid grid;
};

// A duplicate name, any space, LF or CR, or an empty name is refused. The warning begins with the
// typed text followed by CR LF, and the row keeps "/chat". Its own name and a Cyrillic name are
// accepted.
TEST_F(CommandGridTest, RefusedNamesWarnAndShowTheNameTheEditingBeganWith) {
    struct Case {
        std::string typed;
        std::optional<std::string> warning;
    };
    const std::vector<Case> cases = {
        {"/out", cp("/out\r\nТакая команда уже есть в списке!\r\nИзмените имя команды.")},
        {"/a b", cp("/a b\r\nКоманда не может содержать пробел!")},
        {"/a\nb", cp("/a\nb\r\nКоманда не может содержать пробел!")},
        {"/ab\r", cp("/ab\r\r\nКоманда не может содержать пробел!")},
        {"", cp("\r\nПустая команда!")},
        {"/chat", std::nullopt}, // its own name
        {cp("/список"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The grid is reloaded for each case, so a name accepted in one case does not take a name
        // away from the next.
        grid.load(live);
        EXPECT_EQ(edit(kChatRow, c.typed), c.warning) << c.typed;
        const std::string expected = c.warning ? "/chat" : c.typed;
        EXPECT_EQ(grid.rows()[kChatRow].name, expected) << c.typed;
        EXPECT_EQ(finishedName(3), expected) << c.typed;
    }
    EXPECT_EQ(commandGridWarningCaption(), cp("Изменение невозможно"));
    EXPECT_EQ(live.commandName(3), "/chat"); // the live table is never touched
}

// Two commands' names are swapped through a third name: /in becomes /tmp, /out becomes /in, then
// /tmp becomes /out. Each step is unique when it is made, so none is refused.
TEST_F(CommandGridTest, NamesCanChangeHandsOnlyOneEditAtATime) {
    EXPECT_EQ(edit(0, "/tmp"), std::nullopt);
    EXPECT_EQ(edit(1, "/in"), std::nullopt);
    EXPECT_EQ(edit(0, "/out"), std::nullopt);
    EXPECT_EQ(finishedName(1), "/out");
    EXPECT_EQ(finishedName(2), "/in");
}

TEST_F(CommandGridTest, EscapeBringsBackTheNameOnlyOnTheRowItsEditingBeganOn) {
    ASSERT_EQ(edit(kChatRow, "/talk"), std::nullopt);
    // Escape on a row other than the one being edited restores nothing, and that row keeps
    // "/login".
    EXPECT_EQ(grid.escapePressed(kChatRow + 1), std::nullopt);
    EXPECT_EQ(finishedName(4), "/login");
    EXPECT_EQ(finishedName(3), "/talk");

    EXPECT_EQ(grid.escapePressed(kChatRow), std::nullopt);
    EXPECT_EQ(grid.rows()[kChatRow].name, "/chat");
    EXPECT_EQ(finishedName(3), "/chat");

    // The old name taken meanwhile by another command (restored from the file): refused, and
    // the row keeps the name it holds.
    test::TempDir dir;
    dir.write("Commands.ini", "[Meta]\r\ncount=1\r\n[Name]\r\n1=/chat\r\n");
    ASSERT_EQ(edit(kChatRow, "/talk"), std::nullopt);
    grid.restoreFromFile(dir.file("Commands.ini"));
    ASSERT_EQ(finishedName(1), "/chat");
    // With "/chat" now held by id 1, escape cannot give row 3 its old name back. It returns the
    // duplicate warning and keeps "/talk".
    EXPECT_EQ(grid.escapePressed(kChatRow),
              cp("/chat\r\nТакая команда уже есть в списке!\r\nИзмените имя команды."));
    EXPECT_EQ(grid.rows()[kChatRow].name, "/talk");
    EXPECT_EQ(finishedName(3), "/talk");
}

TEST_F(CommandGridTest, MarksBecomeRightsOnlyInTheFinishedTable) {
    // Marking row 4 twice cancels the mark, and row 99 does not exist, so only id 1 gets rights in
    // the finished table.
    grid.toggleMark(0);
    grid.toggleMark(4);
    grid.toggleMark(4);
    grid.toggleMark(99); // no such row: nothing
    CommandTable finished = grid.finishedTable();
    EXPECT_TRUE(finished.commandRights(1));
    EXPECT_FALSE(finished.commandRights(5));

    grid.markAll(true);
    finished = grid.finishedTable();
    for (const CommandEntry& entry : finished.entries())
        EXPECT_TRUE(entry.rights) << entry.id;
    for (const CommandGridRow& row : grid.rows())
        EXPECT_TRUE(row.marked) << row.id;
    grid.markAll(false);
    finished = grid.finishedTable();
    for (const CommandEntry& entry : finished.entries())
        EXPECT_FALSE(entry.rights) << entry.id;

    // A fresh load shows the live rights again and forgets every edit.
    ASSERT_EQ(live.setCommandRights(2, true), CommandResult::Done);
    ASSERT_EQ(edit(0, "/enter"), std::nullopt);
    // Loading again drops every mark and rename and shows the live table, including the right set
    // on id 2 directly.
    grid.load(live);
    EXPECT_TRUE(grid.rows()[1].marked);
    EXPECT_EQ(grid.rows()[0].name, "/in");
}

TEST_F(CommandGridTest, RestoringFromTheFileTakesAcceptedNamesWithTheirDescriptions) {
    test::TempDir dir;
    // The file's count of 40 runs past the table's 30 entries. /extra at 31 is ignored, "/a b" is
    // refused for its space, and "/chat" at 4 is refused because row 3 holds it; the others take
    // their name and their [About] text.
    std::string file = "[Meta]\r\ncount=40\r\n[Name]\r\n" + cp("1=/вход\r\n") +
                       "2=/a b\r\n4=/chat\r\n30=/help\r\n"
                       "31=/extra\r\n[About]\r\n" +
                       cp("1=войти\r\n2=выйти\r\n30=помощь\r\n") + "[Param]\r\n1=P\r\n[Rights]\r\n1=true\r\n";
    dir.write("Commands.ini", file);
    grid.markAll(false);
    grid.restoreFromFile(dir.file("Commands.ini"));

    const CommandTable finished = grid.finishedTable();
    EXPECT_EQ(finished.entries().size(), 30u);
    EXPECT_EQ(grid.rows()[0], (CommandGridRow{1, false, cp("/вход"), cp("войти")}));
    // The [Param] and [Rights] sections are not read, so id 1 keeps its default param and no
    // rights.
    EXPECT_EQ(finished.commandParam(1), cp("ник")); // params and rights are not read
    EXPECT_FALSE(finished.commandRights(1));
    // Refused: a space; no name at all; a name row 3 still holds.
    EXPECT_EQ(grid.rows()[1], (CommandGridRow{2, false, "/out", cp("выход из чата")}));
    EXPECT_EQ(grid.rows()[2].name, "/chat");
    EXPECT_EQ(grid.rows()[3].name, "/login");
    EXPECT_EQ(grid.rows()[29], (CommandGridRow{30, false, "/help", cp("помощь")}));
    EXPECT_EQ(finished.findCommand("/extra"), 0); // counted past the table: ignored

    // A file that does not exist changes nothing; the names restored earlier stay.
    grid.restoreFromFile(dir.file("missing.ini"));
    EXPECT_EQ(grid.rows()[0].name, cp("/вход"));
}

TEST_F(CommandGridTest, RestoringTheDefaultsUndoesSwappedNamesAndKeepsTheMarks) {
    ASSERT_EQ(edit(0, "/tmp"), std::nullopt);
    ASSERT_EQ(edit(1, "/in"), std::nullopt);
    ASSERT_EQ(edit(0, "/out"), std::nullopt);
    grid.toggleMark(1);
    // Restoring the defaults undoes the swap and brings back every default name, about text and
    // param, but the mark on row 1 stays and becomes a right of id 2.
    grid.restoreDefaults();
    const CommandTable finished = grid.finishedTable();
    const std::vector<CommandEntry> defaults = defaultCommands();
    ASSERT_EQ(grid.rows().size(), defaults.size());
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(grid.rows()[i].name, defaults[i].name) << i;
        EXPECT_EQ(grid.rows()[i].about, defaults[i].about) << i;
        EXPECT_EQ(finished.commandParam(defaults[i].id), defaults[i].param) << i;
    }
    EXPECT_TRUE(grid.rows()[1].marked);
    EXPECT_TRUE(finished.commandRights(2));
}

} // namespace
} // namespace velmora
