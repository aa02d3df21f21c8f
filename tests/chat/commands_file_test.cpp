// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands_file.h"
#include "chat/default_commands.h"
#include "common/cp1251.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Copies the entries into a vector so a loaded table compares with defaultCommands() in one
// EXPECT_EQ.
std::vector<CommandEntry> entriesOf(const CommandTable& table) {
    return {table.entries().begin(), table.entries().end()};
}

struct OverlayCase {
    const char* what;
    std::string file;                   ///< Commands.ini bytes
    std::vector<CommandEntry> expected; ///< entries that differ from the built-in ones
};

// Each case loads one file over the built-in table; entries not listed must stay built-in.
TEST(CommandsFile, OverlayOnBuiltInTable) {
    // The file holds names as Windows-1251 bytes, so the Cyrillic name is converted before it goes
    // into both the file text and the expected entry.
    const std::string enter = cp1251::fromUtf8("/вход");
    const auto builtIn = defaultCommands();
    // Starts from the built-in entry, which sits at index id - 1 because entries run in id order,
    // and applies one edit, so each case lists only what the file changes.
    auto changed = [&](std::uint16_t id, auto&& edit) {
        CommandEntry entry = builtIn[id - 1];
        edit(entry);
        return entry;
    };
    // The cases fix the reading rules. Ids 1 to count are read. A count that is negative, not a
    // whole number or overflowing reads nothing, and a huge count stops at the ids that exist. A
    // refused name leaves the entry's name and texts built-in, though its rights are still read.
    // Only the exact value true sets rights.
    const std::vector<OverlayCase> cases = {
        {"no file", "", {}},
        {"a taken name keeps the later entry: no Param/About keys read as empty",
         "[Meta]\r\ncount=2\r\n[Name]\r\n1=" + enter + "\r\n2=" + enter + "\r\n",
         {CommandEntry{1, false, enter, "", ""}}},
        {"a name with a space is skipped with its texts",
         "[Meta]\r\ncount=3\r\n[Name]\r\n3=/who is\r\n[Param]\r\n3=p\r\n[About]\r\n3=a\r\n",
         {}},
        {"an empty name is skipped with its texts",
         "[Meta]\r\ncount=3\r\n[Name]\r\n3=\r\n[About]\r\n3=a\r\n",
         {}},
        {"only exactly true sets rights, also where the name is refused",
         "[Meta]\r\ncount=6\r\n[Rights]\r\n5=True\r\n4=true\r\n6=1\r\n[Name]\r\n4=/out\r\n",
         {changed(4, [](CommandEntry& e) { e.rights = true; })}},
        {"ids past count are not read",
         "[Meta]\r\ncount=1\r\n[Name]\r\n2=/bye\r\n[Rights]\r\n2=true\r\n",
         {}},
        {"section and key names ignore case",
         "[META]\r\nCOUNT=1\r\n[name]\r\n1=/hi\r\n",
         {changed(1,
                  [](CommandEntry& e) {
                      e.name = "/hi";
                      // With the name accepted, Param and About keys missing from the file give
                      // empty texts, not the built-in ones.
                      e.param = "";
                      e.about = "";
                  })}},
        {"a huge count reads the ids that exist",
         "[Meta]\r\ncount=2000000000\r\n[Name]\r\n30=/help\r\n31=/x\r\n",
         {changed(30,
                  [](CommandEntry& e) {
                      e.name = "/help";
                      // Only about changes: the built-in param of id 30 is already empty, and id
                      // 31 is past the table, so it is ignored.
                      e.about = "";
                  })}},
        {"a negative count reads nothing", "[Meta]\r\ncount=-5\r\n[Name]\r\n1=/hi\r\n", {}},
        {"a garbage count reads nothing", "[Meta]\r\ncount=3x\r\n[Name]\r\n1=/hi\r\n", {}},
        {"an overflowing count reads nothing",
         "[Meta]\r\ncount=99999999999999999999\r\n[Name]\r\n1=/hi\r\n",
         {}},
        {"a name taken by an entry that keeps it is refused", "[Meta]\r\ncount=3\r\n[Name]\r\n3=/in\r\n", {}},
        // Names the program wrote are unique, so they come back even where the file passes a
        // name on from one command to another or swaps two.
        {"a name passed on from a renamed command",
         "[Meta]\r\ncount=2\r\n[Name]\r\n1=/out\r\n2=/bye\r\n",
         {changed(1,
                  [](CommandEntry& e) {
                      // Entry 1 takes /out although built-in entry 2 holds it, because the same
                      // file moves entry 2 to /bye.
                      e.name = "/out";
                      e.param = "";
                      e.about = "";
                  }),
          changed(2,
                  [](CommandEntry& e) {
                      e.name = "/bye";
                      e.about = "";
                  })}},
        {"two names swapped",
         "[Meta]\r\ncount=2\r\n[Name]\r\n1=/out\r\n2=/in\r\n[Param]\r\n1=\r\n2=x\r\n",
         {changed(1,
                  [](CommandEntry& e) {
                      e.name = "/out";
                      e.param = "";
                      e.about = "";
                  }),
          changed(2,
                  [](CommandEntry& e) {
                      // Entry 2 takes /in, which entry 1 gave up, along with the file's Param x.
                      // Entry 1's empty Param key gives the same empty text an absent key would.
                      e.name = "/in";
                      e.param = "x";
                      e.about = "";
                  })}},
        {"a refused name hands back the one it would have freed: 1 clashes with 3, so 2 cannot take /in",
         "[Meta]\r\ncount=3\r\n[Name]\r\n1=/chat\r\n2=/in\r\n",
         {}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // The "no file" case writes nothing, so buildCommandTable must give the built-in table
        // when Commands.ini is missing.
        if (!c.file.empty()) dir.write("Commands.ini", c.file);
        auto expected = builtIn;
        for (const auto& entry : c.expected)
            expected[entry.id - 1] = entry;
        EXPECT_EQ(entriesOf(buildCommandTable(dir.file("Commands.ini"))), expected) << c.what;
    }
}

TEST(CommandsFile, BuiltInTableIsWrittenInSectionAndTableOrder) {
    test::TempDir dir;
    ASSERT_TRUE(saveCommandsFile(defaultCommandTable(), dir.file("Commands.ini")));

    // The layout is Meta with the count, then Name, Param and About each listing ids in table
    // order, then Rights as literal false or true; every line ends in CR LF.
    std::string expected = "[Meta]\r\ncount=30\r\n";
    const auto builtIn = defaultCommands();
    // A pointer to member picks the field each section writes, so one loop builds all three text
    // sections.
    const std::vector<std::pair<std::string, std::string CommandEntry::*>> sections = {
        {"Name", &CommandEntry::name}, {"Param", &CommandEntry::param}, {"About", &CommandEntry::about}};
    for (const auto& [section, field] : sections) {
        expected += "[" + section + "]\r\n";
        for (const auto& entry : builtIn)
            expected += std::to_string(entry.id) + "=" + entry.*field + "\r\n";
    }
    expected += "[Rights]\r\n";
    for (int id = 1; id <= 30; ++id)
        expected += std::to_string(id) + "=false\r\n";

    const std::string written = dir.read("Commands.ini");
    EXPECT_EQ(written, expected);
    // Spot checks on the first and last built-in names show where a full comparison went wrong.
    EXPECT_NE(written.find("[Name]\r\n1=/in\r\n"), std::string::npos);
    EXPECT_NE(written.find("30=/?\r\n[Param]"), std::string::npos);
}

TEST(CommandsFile, WritingKeepsOtherSectionsAndKeys) {
    test::TempDir dir;
    // Holds an unknown section, a key 31 past the table, a stale name for key 1 and a count of 31,
    // to see what saving keeps.
    dir.write("Commands.ini", "[Extra]\r\nx=1\r\n[Name]\r\n31=/spare\r\n1=/old\r\n[Meta]\r\ncount=31\r\n");
    CommandTable table = defaultCommandTable();
    ASSERT_EQ(table.setCommandRights(7, true), CommandResult::Done);
    ASSERT_TRUE(saveCommandsFile(table, dir.file("Commands.ini")));

    const std::string written = dir.read("Commands.ini");
    // rfind with position 0 tests that the written text starts with this: Extra and key 31 stay
    // where they were, key 1 is rewritten and keys 2 onward follow.
    EXPECT_EQ(written.rfind("[Extra]\r\nx=1\r\n[Name]\r\n31=/spare\r\n1=/in\r\n2=/out\r\n", 0), 0u)
        << written;
    // The count is rewritten to the table's 30, whatever the file said before.
    EXPECT_NE(written.find("[Meta]\r\ncount=30\r\n"), std::string::npos);
    EXPECT_NE(written.find("6=false\r\n7=true\r\n8=false\r\n"), std::string::npos);
}

TEST(CommandsFile, RoundTripKeepsEveryField) {
    test::TempDir dir;
    CommandTable table = defaultCommandTable();
    // Swapping two names goes through a third, as the settings dialog does it.
    ASSERT_EQ(table.renameCommand(1, "/tmp"), CommandResult::Done);
    ASSERT_EQ(table.renameCommand(2, "/in"), CommandResult::Done);
    ASSERT_EQ(table.renameCommand(1, "/out"), CommandResult::Done);
    // A Cyrillic name and description, plus rights on id 24, check that Windows-1251 bytes and the
    // Rights section survive a save followed by a load.
    ASSERT_EQ(table.updateCommand(3, cp1251::fromUtf8("/кто"), "", cp1251::fromUtf8("кто здесь")),
              CommandResult::Done);
    ASSERT_EQ(table.setCommandRights(24, true), CommandResult::Done);
    ASSERT_TRUE(saveCommandsFile(table, dir.file("Commands.ini")));

    EXPECT_EQ(entriesOf(buildCommandTable(dir.file("Commands.ini"))), entriesOf(table));
}

TEST(CommandsFile, WriteFailureIsReported) {
    test::TempDir dir;
    // A path under a folder that does not exist must make saveCommandsFile return false.
    EXPECT_FALSE(saveCommandsFile(defaultCommandTable(), dir.file("missing-folder/Commands.ini")));
}

} // namespace
} // namespace velmora
