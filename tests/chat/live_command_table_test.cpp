// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/live_command_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace velmora {
namespace {

// The reader checks the table size against this count, so a table with the wrong number of entries
// counts as torn.
constexpr std::uint16_t kCommands = 30;

// Every name and description carries the version, so a reader can tell a torn table.
CommandTable versionedTable(int version) {
    CommandTable table;
    // For version 7 the names run "/c1v7" to "/c30v7" and every about is "v7", so any field of a
    // snapshot names its version.
    const std::string suffix = "v" + std::to_string(version);
    for (std::uint16_t id = 1; id <= kCommands; ++id) {
        const auto result = table.addCommand(id, "/c" + std::to_string(id) + suffix, "", suffix);
        EXPECT_EQ(result, CommandResult::Done);
    }
    return table;
}

TEST(LiveCommandTable, SnapshotOutlivesReplacement) {
    LiveCommandTable live(versionedTable(1));
    // The held snapshot must stay valid and unchanged after replace, while new snapshots see
    // version 2 and no longer find version 1 names.
    const auto held = live.snapshot();
    live.replace(versionedTable(2));
    EXPECT_EQ(held->commandName(5), "/c5v1");
    EXPECT_EQ(held->findCommand("/c5v1"), 5);
    EXPECT_EQ(live.snapshot()->commandName(5), "/c5v2");
    EXPECT_EQ(live.snapshot()->findCommand("/c5v1"), 0);
}

// Run under ThreadSanitizer: lookups on the dispatcher side against whole-table
// replacements on the window side must neither race nor see a mix of two tables.
TEST(LiveCommandTable, LookupsDuringReplacementsSeeWholeTables) {
    constexpr int kReplacements = 2000;
    constexpr int kMaxLookups = 200000;
    LiveCommandTable live(versionedTable(0));
    std::atomic<bool> writerDone = false;
    std::atomic<int> tornTables = 0;
    std::atomic<int> lookups = 0;

    std::thread reader([&] {
        // The reader stops when the writer is done or after kMaxLookups, whichever comes first, so
        // it cannot spin forever after the writes end.
        for (int i = 0; i < kMaxLookups && !writerDone.load(); ++i) {
            const auto table = live.snapshot();
            const auto id = static_cast<std::uint16_t>(1 + i % kCommands);
            const std::string name = table->commandName(id);
            const std::string version = table->commandAbout(kCommands);
            // Every field read comes from the one snapshot. A name from one table and a version
            // from another would fail the suffix check, and a name missing from the table would
            // fail findCommand.
            const bool whole = table->findCommand(name) == id && name.ends_with(version) &&
                               table->entries().size() == kCommands &&
                               table->entries().front().about == version;
            if (!whole) tornTables.fetch_add(1);
            lookups.fetch_add(1);
        }
    });
    for (int version = 1; version <= kReplacements; ++version)
        live.replace(versionedTable(version));
    writerDone = true;
    reader.join();

    EXPECT_EQ(tornTables.load(), 0);
    // At least one lookup must have run, or the count of torn tables would prove nothing.
    EXPECT_GT(lookups.load(), 0);
    // The last replacement, version 2000, is the table left in place.
    EXPECT_EQ(live.snapshot()->commandAbout(1), "v" + std::to_string(kReplacements));
}

} // namespace
} // namespace velmora
