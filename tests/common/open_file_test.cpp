// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/open_file.h"

#include "common/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

/// A folder and a file named in Cyrillic: on Windows such names reach the system only in
/// UTF-16, and a narrow name in another code page would open some other file or none.
class CyrillicNames : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::create_directory(m_folder)); }

    /// The names in the folder as the file system lists them, as UTF-8 bytes.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
        return names;
    }

    test::TempDir m_dir;
    const std::filesystem::path m_folder = m_dir.path() / std::u8string(u8"Чат Вася");
    const std::filesystem::path m_file = m_folder / std::u8string(u8"история.txt");
};

TEST_F(CyrillicNames, OpenFileAppendsUnderTheExactName) {
    for (const char* entry : {"one\r\n", "two\r\n"}) {
        std::FILE* file = openFile(m_file, "ab");
        ASSERT_NE(file, nullptr);
        EXPECT_GE(std::fputs(entry, file), 0);
        std::fclose(file);
    }
    EXPECT_EQ(listed(), std::vector<std::string>{"история.txt"});
    EXPECT_EQ(readWholeFile(m_file), "one\r\ntwo\r\n");
}

TEST_F(CyrillicNames, AtomicWritesReplaceUnderTheExactName) {
    ASSERT_TRUE(writeFileAtomically(m_file, "old"));
    ASSERT_TRUE(writeFileAtomically(m_file, "new", FileAttributes::HiddenSystem));
    EXPECT_EQ(listed(), std::vector<std::string>{"история.txt"});
    EXPECT_EQ(readWholeFile(m_file), "new");
}

TEST(OpenFile, AMissingFolderGivesNull) {
    test::TempDir dir;
    EXPECT_EQ(openFile(dir.file("missing/f"), "ab"), nullptr);
}

} // namespace
} // namespace velmora
