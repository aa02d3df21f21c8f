// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows file system adds to every atomic write and to the settings file: share
// modes, the hidden and system attributes, and replacing a file that is in use. Built for
// Windows only (see CMakeLists.txt): other systems have neither share modes nor attributes.
#include "common/atomic_file.h"
#include "common/exclusive_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <optional>

namespace velmora {
namespace {

constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

/// The hidden and system bits of the file's attributes; nothing when it is missing.
std::optional<DWORD> hiddenSystemBits(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes & kHiddenSystem;
}

/// An existing file opened as another program would, held until the end of the scope.
class OtherHandle {
  public:
    OtherHandle(const std::filesystem::path& path, DWORD access, DWORD share)
        : m_handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr)),
          m_error(GetLastError()) {}
    ~OtherHandle() {
        if (isOpen()) CloseHandle(m_handle);
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    DWORD error() const { return m_error; }

  private:
    HANDLE m_handle;
    DWORD m_error;
};

TEST(ExclusiveFileOnWindows, NoOtherHandleOpensTheFileWhileItIsWritten) {
    test::TempDir dir;
    const auto path = dir.file("options.dat.tmp");
    ExclusiveFile file(path, FileAttributes::HiddenSystem);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.write("PT"));
    // Refused even to a handle that would share everything itself.
    const DWORD accesses[] = {GENERIC_READ, GENERIC_WRITE};
    for (const DWORD access : accesses) {
        OtherHandle other(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        EXPECT_FALSE(other.isOpen()) << "access " << std::hex << access;
        EXPECT_EQ(other.error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION))
            << "access " << std::hex << access;
    }
    EXPECT_FALSE(readWholeFile(path).has_value());
    ASSERT_TRUE(file.close());
    EXPECT_EQ(readWholeFile(path), "PT");
}

TEST(ExclusiveFileOnWindows, TheFileHasTheAttributesAskedFor) {
    const struct {
        FileAttributes attributes;
        DWORD expected;
    } cases[] = {{FileAttributes::Normal, 0}, {FileAttributes::HiddenSystem, kHiddenSystem}};
    for (const auto& c : cases) {
        test::TempDir dir;
        ExclusiveFile file(dir.file("f"), c.attributes);
        ASSERT_TRUE(file.close());
        EXPECT_EQ(hiddenSystemBits(dir.file("f")), c.expected);
    }
}

TEST(AtomicFileOnWindows, AHiddenSystemWriteReplacesWhateverWasThere) {
    const struct {
        const char* what;
        std::function<void(const test::TempDir&)> before;
    } cases[] = {
        {"no file yet", [](const test::TempDir&) {}},
        {"an ordinary file", [](const test::TempDir& dir) { dir.write("options.dat", "old"); }},
        {"a hidden and system file",
         [](const test::TempDir& dir) {
             ASSERT_TRUE(writeFileAtomically(dir.file("options.dat"), "old", FileAttributes::HiddenSystem));
             ASSERT_EQ(hiddenSystemBits(dir.file("options.dat")), kHiddenSystem);
         }},
        {"a hidden and system file and the temporary file of a write that died half way",
         [](const test::TempDir& dir) {
             ASSERT_TRUE(writeFileAtomically(dir.file("options.dat"), "old", FileAttributes::HiddenSystem));
             ExclusiveFile half(dir.file("options.dat.tmp"), FileAttributes::HiddenSystem);
             ASSERT_TRUE(half.write("ha"));
             ASSERT_TRUE(half.close());
         }},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        c.before(dir);
        ASSERT_TRUE(writeFileAtomically(dir.file("options.dat"), "new", FileAttributes::HiddenSystem))
            << c.what;
        EXPECT_EQ(dir.read("options.dat"), "new") << c.what;
        EXPECT_EQ(hiddenSystemBits(dir.file("options.dat")), kHiddenSystem) << c.what;
        EXPECT_FALSE(dir.exists("options.dat.tmp")) << c.what;
    }
}

TEST(AtomicFileOnWindows, AFileInUseElsewhereIsLeftAsItWas) {
    const struct {
        const char* what;
        DWORD share;
    } cases[] = {
        {"held unshared", 0},
        // As the C runtime opens files for reading: shared, but not for deletion.
        {"held by a reader", FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const auto path = dir.file("options.dat");
        ASSERT_TRUE(writeFileAtomically(path, "old", FileAttributes::HiddenSystem));
        {
            OtherHandle other(path, GENERIC_READ, c.share);
            ASSERT_TRUE(other.isOpen()) << c.what;
            EXPECT_FALSE(writeFileAtomically(path, "new", FileAttributes::HiddenSystem)) << c.what;
            EXPECT_FALSE(dir.exists("options.dat.tmp")) << c.what;
        }
        EXPECT_EQ(dir.read("options.dat"), "old") << c.what;
        EXPECT_TRUE(writeFileAtomically(path, "new", FileAttributes::HiddenSystem))
            << c.what << ", once let go";
        EXPECT_EQ(dir.read("options.dat"), "new") << c.what;
    }
}

} // namespace
} // namespace velmora
