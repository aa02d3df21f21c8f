// SPDX-License-Identifier: GPL-3.0-or-later
// What permission bits add to the atomic write: a file that holds secrets is its owner's
// alone from the temporary file on, and whatever was left under the temporary name is
// replaced, never written through. Built where files have POSIX permission bits.
#include "common/atomic_file.h"
#include "common/exclusive_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace velmora {
namespace {

/// The process's umask for the life of the object.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t m_old;
};

/// The permission bits of the file itself (a link is not followed); nothing when it is missing.
std::optional<mode_t> modeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
}

TEST(OwnerOnlyFile, IsTheOwnersAloneOrAsClosedAsTheFileItReplaces) {
    // No umask narrows the result: the modes below come from the write alone.
    const ScopedUmask open(0);
    struct Case {
        std::optional<mode_t> old;
        mode_t expected;
    };
    const Case cases[] = {
        {std::nullopt, 0600}, {0644, 0600}, {0666, 0600}, {0640, 0600},
        {0600, 0600},         {0400, 0400}, {0200, 0200},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto path = dir.file("options.dat");
        if (c.old) {
            dir.write("options.dat", "old");
            ASSERT_EQ(::chmod(path.c_str(), *c.old), 0);
        }
        ASSERT_TRUE(writeFileAtomically(path, "secret", FileAttributes::HiddenSystem, FileAccess::OwnerOnly));
        EXPECT_EQ(modeOf(path), c.expected) << "old mode " << std::oct << c.old.value_or(0);
        EXPECT_FALSE(dir.exists("options.dat.tmp"));
    }
}

TEST(OwnerOnlyFile, OtherFilesGetWhatTheUmaskLeaves) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        const ScopedUmask scoped(mask);
        test::TempDir dir;
        dir.write("AccList.ini", "old");
        ASSERT_EQ(::chmod(dir.file("AccList.ini").c_str(), 0600), 0);
        ASSERT_TRUE(writeFileAtomically(dir.file("AccList.ini"), "new"));
        EXPECT_EQ(modeOf(dir.file("AccList.ini")), 0666 & ~mask) << std::oct << mask;
    }
}

TEST(OwnerOnlyFile, TheTemporaryFileIsClosedBeforeAByteIsWritten) {
    const ScopedUmask open(0);
    test::TempDir dir;
    ExclusiveFile file(dir.file("options.dat.tmp"), FileAttributes::HiddenSystem,
                       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(modeOf(dir.file("options.dat.tmp")), 0600);
    EXPECT_TRUE(file.write("secret"));
    EXPECT_TRUE(file.sync());
    EXPECT_TRUE(file.close());
    EXPECT_EQ(dir.read("options.dat.tmp"), "secret");
}

TEST(LeftOverTemporary, IsReplacedNeverWrittenThrough) {
    test::TempDir dir;
    // Left by a killed run with the old, open mode, and opened by someone since.
    dir.write("options.dat.tmp", "stale");
    ASSERT_EQ(::chmod(dir.file("options.dat.tmp").c_str(), 0644), 0);
    std::ifstream reader(dir.file("options.dat.tmp"), std::ios::binary);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(writeFileAtomically(dir.file("options.dat"), "secret", FileAttributes::HiddenSystem,
                                    FileAccess::OwnerOnly));
    const std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "stale") << "the old handle must not reach the new content";
    EXPECT_EQ(dir.read("options.dat"), "secret");

    // A link under the temporary name: the file it points at stays as it was.
    dir.write("elsewhere", "keep");
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("banfile.txt.tmp"));
    ASSERT_TRUE(writeFileAtomically(dir.file("banfile.txt"), "new"));
    EXPECT_EQ(dir.read("elsewhere"), "keep");
    EXPECT_EQ(dir.read("banfile.txt"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("banfile.txt")));
}

TEST(LeftOverTemporary, OnlyAPlainFileIsRemovedNotALinkOrWhatItPointsAt) {
    test::TempDir dir;
    dir.write("elsewhere", "keep");
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("options.dat.tmp"));
    EXPECT_FALSE(removeLeftoverTemporary(dir.file("options.dat")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("options.dat.tmp")));
    EXPECT_EQ(dir.read("elsewhere"), "keep");
}

} // namespace
} // namespace velmora
