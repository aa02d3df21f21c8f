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

TEST(AtomicFile, ALeftOverTemporaryIsRemovedOnlyWhenItIsAFile) {
    test::TempDir dir;
    dir.write("a.txt", "kept");
    EXPECT_FALSE(removeLeftoverTemporary(dir.file("a.txt"))) << "nothing left over";
    dir.write("a.txt.tmp", "half");
    EXPECT_TRUE(removeLeftoverTemporary(dir.file("a.txt")));
    EXPECT_FALSE(dir.exists("a.txt.tmp"));
    // A folder under that name was not left by a write; it stays, and so does what it holds.
    std::filesystem::create_directory(dir.file("b.txt.tmp"));
    dir.write("b.txt.tmp/inside", "x");
    EXPECT_FALSE(removeLeftoverTemporary(dir.file("b.txt")));
    EXPECT_TRUE(dir.exists("b.txt.tmp/inside"));
    EXPECT_EQ(dir.read("a.txt"), "kept");
    EXPECT_EQ(temporaryFileOf(dir.file("a.txt")), dir.file("a.txt.tmp"));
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
