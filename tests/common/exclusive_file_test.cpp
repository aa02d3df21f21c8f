// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/exclusive_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ExclusiveFile, WritesAllItIsGivenOverAnOlderFile) {
    test::TempDir dir;
    dir.write("f", "a much longer old content");
    // Opening over an existing file truncates it, so no tail of the longer old content may survive
    // after the new bytes.
    ExclusiveFile file(dir.file("f"), FileAttributes::Normal);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.write("new "));
    // The embedded NUL is written as data: the whole four-byte string reaches the file.
    EXPECT_TRUE(file.write(std::string("t\0xt", 4)));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(dir.read("f"), std::string("new t\0xt", 8));
    // Closed: nothing more reaches the file.
    EXPECT_FALSE(file.write("late"));
    EXPECT_FALSE(file.close());
    EXPECT_EQ(dir.read("f"), std::string("new t\0xt", 8));
}

TEST(ExclusiveFile, AFolderOrAMissingFolderCannotBeWritten) {
    test::TempDir dir;
    for (const auto& path : {dir.path(), dir.file("missing/f")}) {
        ExclusiveFile file(path, FileAttributes::HiddenSystem);
        EXPECT_FALSE(file.isOpen()) << path;
        EXPECT_FALSE(file.write("x")) << path;
        EXPECT_FALSE(file.close()) << path;
    }
    // A failed open under a missing folder must not create that folder.
    EXPECT_FALSE(dir.exists("missing"));
}

} // namespace
} // namespace velmora
