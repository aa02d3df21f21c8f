// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/ban_list.h"

#include "common/cp1251.h"
#include "contacts/contact_list.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

class BanListTest : public ::testing::Test {
  protected:
    test::TempDir m_dir;
    ContactList m_list{m_dir.file("AccList.ini")};

    void loadFrom(const std::string& bytes) {
        m_dir.write("banfile.txt", bytes);
        loadBanList(m_list, m_dir.file("banfile.txt"));
    }
    // uin=nick of every banned contact, in list order.
    std::vector<std::string> banned() const {
        std::vector<std::string> out;
        for (const Contact& c : m_list.snapshot())
            if (c.flags.banned) out.push_back(c.uin + "=" + c.nick);
        return out;
    }
};

TEST_F(BanListTest, LinesBanListedContactsAndAddUnlistedOnes) {
    ASSERT_EQ(m_list.add("123", "Robert"), AddResult::Added);
    ASSERT_TRUE(m_list.setInChatByUin("123", true));
    const std::string seventy(70, 'x');
    loadFrom("123 - Bob\r\n" // listed: stays Robert, banned, out of the chat
             "456 - 7up\r\n" // leading digits of the nick are dropped
             "  789 -  Long " +
             seventy +
             "\r\n"        // cut to 63 characters
             "111 - Eve"); // last line without CR LF
    EXPECT_EQ(banned(), (std::vector<std::string>{"123=Robert", "456=up", "789=Long " + seventy.substr(0, 58),
                                                  "111=Eve"}));
    EXPECT_FALSE(m_list.isInChat("123"));
    // Contacts from the ban list are not written to AccList.ini.
    EXPECT_FALSE(m_dir.exists("AccList.ini"));
}

TEST_F(BanListTest, BadLinesAreSkipped) {
    ASSERT_EQ(m_list.add("555", "Taken"), AddResult::Added);
    loadFrom("12a - Letters\r\n"    // not a UIN
             "1234567890 - Ten\r\n" // too long
             "222 - \r\n"           // no nick and not listed
             "333 - Taken\r\n"      // nick of another contact
             "\r\n"                 // empty line
             "444\r\n"              // a bare UIN does not swallow the next line
             "666 - Kept\n"         // LF alone ends a line as well
             "777 - Six\r\n\r\n");
    EXPECT_EQ(banned(), (std::vector<std::string>{"666=Kept", "777=Six"}));
    EXPECT_EQ(m_list.snapshot().size(), 3u);
}

TEST_F(BanListTest, GarbageNeverCrashes) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>((i * 37 + 11) % 256));
    garbage += std::string("\0\0\0", 3) + std::string(100000, '7') + " - " + std::string(100000, 'n');
    garbage += std::string("\r\n88 - After\0Nul", 16);
    loadFrom(garbage);
    // The line after the garbage still counts; a NUL ends its nick.
    EXPECT_EQ(m_list.nickOf("88"), "After");
    EXPECT_TRUE(m_list.isBanned("88"));
    const std::vector<std::string> all = banned();
    for (const std::string& entry : all)
        EXPECT_LT(entry.size(), 80u);
}

TEST_F(BanListTest, AMissingFileIsCreatedEmpty) {
    loadBanList(m_list, m_dir.file("banfile.txt"));
    EXPECT_TRUE(m_dir.exists("banfile.txt"));
    EXPECT_EQ(m_dir.read("banfile.txt"), "");
    EXPECT_TRUE(banned().empty());
}

TEST_F(BanListTest, SaveWritesBannedContactsInListOrderAndLoadsBack) {
    test::FakeConsole console;
    saveBanList(m_list, m_dir.file("banfile.txt"), console);
    EXPECT_EQ(m_dir.read("banfile.txt"), ""); // nobody banned: an empty file

    const std::string vasya = cp1251::fromUtf8("Вася");
    ASSERT_EQ(m_list.add("1", "Free"), AddResult::Added);
    ASSERT_EQ(m_list.add("22", vasya), AddResult::Added);
    ASSERT_EQ(m_list.add("333", "Bad\r\n444 - Evil"), AddResult::Added);
    ASSERT_TRUE(m_list.setBannedByUin("22", true));
    ASSERT_TRUE(m_list.setBannedByUin("333", true));
    saveBanList(m_list, m_dir.file("banfile.txt"), console);
    // A nick cannot add a line of its own.
    EXPECT_EQ(m_dir.read("banfile.txt"), "22 - " + vasya + "\r\n333 - Bad  444 - Evil\r\n");
    EXPECT_TRUE(console.messages().empty());

    ContactList restarted(m_dir.file("AccList.ini"));
    loadBanList(restarted, m_dir.file("banfile.txt"));
    std::vector<std::string> got;
    for (const Contact& c : restarted.snapshot())
        got.push_back(c.uin + "=" + c.nick);
    EXPECT_EQ(got, (std::vector<std::string>{"22=" + vasya, "333=Bad  444 - Evil"}));
}

TEST_F(BanListTest, AFailedSaveKeepsTheOldFileAndTellsTheOperator) {
    m_dir.write("banfile.txt", "9 - Old\r\n");
    // A folder where the temporary file goes makes the write fail, also for root.
    std::filesystem::create_directory(m_dir.file("banfile.txt.tmp"));
    ASSERT_EQ(m_list.add("1", "New"), AddResult::Added);
    ASSERT_TRUE(m_list.setBannedByUin("1", true));
    test::FakeConsole console;
    saveBanList(m_list, m_dir.file("banfile.txt"), console);
    EXPECT_EQ(m_dir.read("banfile.txt"), "9 - Old\r\n");
    const auto messages = console.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, cp1251::fromUtf8("Невозможно сохранить список банов. Файл недоступен."));
    EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Ошибка"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
}

} // namespace
} // namespace velmora
