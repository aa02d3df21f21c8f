// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(AtomicFile, ReplacesContentWholeAndLeavesNoTemporary) {
    test::TempDir dir;
    dir.write("a.txt", "a much longer old content");
    ASSERT_TRUE(writeFileAtomically(dir.file("a.txt"), "new"));
    EXPECT_EQ(dir.read("a.txt"), "new");
    EXPECT_FALSE(dir.exists("a.txt.tmp"));
}

TEST(AtomicFile, FailureKeepsTheOldFile) {
    test::TempDir dir;
    dir.write("a.txt", "old");
    // A folder where the temporary file would go makes the write fail, also for root.
    std::filesystem::create_directory(dir.file("a.txt.tmp"));
    EXPECT_FALSE(writeFileAtomically(dir.file("a.txt"), "new"));
    EXPECT_EQ(dir.read("a.txt"), "old");
}

TEST(AtomicFile, FailsWhenTheFolderIsMissing) {
    test::TempDir dir;
    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder/a.txt"), "x"));
}

TEST(ReadWholeFile, MissingFileIsNothingAndReadsAreCapped) {
    test::TempDir dir;
    EXPECT_FALSE(readWholeFile(dir.file("missing")).has_value());
    EXPECT_FALSE(readWholeFile(dir.path()).has_value());
    dir.write("big", std::string(10000, 'x'));
    EXPECT_EQ(readWholeFile(dir.file("big"), 100)->size(), 100u);
    EXPECT_EQ(readWholeFile(dir.file("big"))->size(), 10000u);
}

} // namespace
} // namespace velmora
