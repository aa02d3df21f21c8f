// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_list.h"

#include "contacts/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

std::string accounts(const std::vector<std::string>& lines) {
    std::string out = "[User]\r\nUIN=42\r\nName=Bot\r\n[Accounts]\r\n";
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

class AccListTest : public ::testing::Test {
  protected:
    test::TempDir m_dir;
    // A short wait so that the time-out cases take milliseconds.
    ContactList m_list{m_dir.file("AccList.ini"), 20ms};

    void writeFile(const std::vector<std::string>& lines) { m_dir.write("AccList.ini", accounts(lines)); }
    std::string file() const { return m_dir.read("AccList.ini"); }
    std::vector<std::string> pairs() const {
        std::vector<std::string> out;
        for (const Contact& c : m_list.snapshot())
            out.push_back(c.uin + "=" + c.nick);
        return out;
    }
};

TEST_F(AccListTest, LoadMergesValidEntriesBelowCount) {
    writeFile({"count=6", "UIN0=123", "Name0=Bob", "UIN1=456", "Name1=Bob", "UIN2=12a", "Name2=Bad",
               "UIN3=789", "Name4=Lonely", "UIN5=555", "Name5=Eve", "UIN6=666", "Name6=Beyond"});
    ASSERT_EQ(m_list.add("555", "Evelyn"), AddResult::Added);
    m_list.load();
    // 456 conflicts with Bob, 12a is no UIN, 3 and 4 are half entries, 555 stays Evelyn,
    // and index 6 lies beyond count.
    EXPECT_EQ(pairs(), (std::vector<std::string>{"555=Evelyn", "123=Bob"}));
}

TEST_F(AccListTest, AStrayEntryAtTheCountIsTakenOverAndCounted) {
    // UIN1 lies at index count, where no load ever reads it.
    writeFile({"count=1", "UIN0=1001", "Name0=Ann", "UIN1=987654321", "Name1=Old"});
    EXPECT_EQ(m_list.storeContact("987654321", "Fuzzy"), AddResult::Added);
    ContactList reread(m_dir.file("AccList.ini"));
    reread.load();
    EXPECT_EQ(reread.nickOf("987654321"), "Fuzzy");
    EXPECT_NE(file().find("count=2\r\n"), std::string::npos);
}

TEST_F(AccListTest, LoadOfACountLargerThanTheEntriesAddsWhatExists) {
    writeFile({"count=3", "UIN0=123", "Name0=Bob"});
    m_list.load();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"123=Bob"}));
}

TEST_F(AccListTest, HostileCountsAreBoundedByTheKeysThatExist) {
    struct Case {
        const char* count;
        std::vector<std::string> loaded;
        const char* countAfterStore;
    };
    const Case cases[] = {
        {"2000000000", {"123=Bob", "7=Far"}, "2000000001"}, // walks the keys, not 2e9 indexes
        {"2147483647", {"123=Bob", "7=Far"}, "2147483647"}, // full: takes no new entry
        {"2147483648", {}, "1"},                            // beyond 32 bits: reads as 0
        {"99999999999999999999", {}, "1"},
        {"-5", {}, "1"},
        {"abc", {}, "1"},
        {"", {}, "1"},
        {"1", {"123=Bob"}, "2"},
    };
    auto loadedPairs = [this] {
        ContactList list(m_dir.file("AccList.ini"));
        list.load();
        std::vector<std::string> out;
        for (const Contact& contact : list.snapshot())
            out.push_back(contact.uin + "=" + contact.nick);
        return out;
    };
    for (const Case& c : cases) {
        writeFile({std::string("count=") + c.count, "UIN0=123", "Name0=Bob", "UIN1500000000=7",
                   "Name1500000000=Far", "UIN01=9", "Name01=LeadingZero"});
        EXPECT_EQ(loadedPairs(), c.loaded) << "count=" << c.count;
        // A new contact goes to index count, whatever it is.
        ContactList list(m_dir.file("AccList.ini"));
        EXPECT_EQ(list.storeContact("321", "New"), AddResult::Added);
        IniFile ini;
        ini.loadBytes(file());
        EXPECT_EQ(ini.value("Accounts", "count"), c.countAfterStore) << "count=" << c.count;
        const bool stored = std::string(c.countAfterStore) != c.count;
        const auto after = loadedPairs();
        EXPECT_EQ(std::find(after.begin(), after.end(), "321=New") != after.end(), stored)
            << "count=" << c.count;
    }
}

TEST_F(AccListTest, StoreContactRewritesItsEntryOrAppendsOne) {
    writeFile({"count=3", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN2=123", "Name2=Old"});
    m_list.load();
    // Stored at index 2: rewritten in place, count unchanged; the list takes the new nick.
    EXPECT_EQ(m_list.storeContact("123", "Bob"), AddResult::UinListedUnderOtherNick);
    EXPECT_EQ(m_list.nickOf("123"), "Bob");
    EXPECT_EQ(file(),
              accounts({"count=3", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN2=123", "Name2=Bob"}));
    // A new UIN goes to index count and count grows.
    EXPECT_EQ(m_list.storeContact("456", "Eve"), AddResult::Added);
    EXPECT_EQ(file(), accounts({"count=4", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN2=123", "Name2=Bob",
                                "UIN3=456", "Name3=Eve"}));
    // Refused adds write nothing.
    EXPECT_EQ(m_list.storeContact("789", "Eve"), AddResult::NickTaken);
    EXPECT_EQ(m_list.storeContact("78a", "Zed"), AddResult::UinNotDigits);
    EXPECT_EQ(file(), accounts({"count=4", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN2=123", "Name2=Bob",
                                "UIN3=456", "Name3=Eve"}));
}

TEST_F(AccListTest, StoreContactCreatesAMissingFile) {
    EXPECT_EQ(m_list.storeContact("123", "Bob"), AddResult::Added);
    EXPECT_EQ(file(), "[Accounts]\r\ncount=1\r\nUIN0=123\r\nName0=Bob\r\n");
}

TEST_F(AccListTest, ANickCannotInjectLinesIntoTheFile) {
    EXPECT_EQ(m_list.storeContact("123", "Bob\r\n[User]\r\nUIN=666"), AddResult::Added);
    IniFile ini;
    ini.loadBytes(file());
    EXPECT_FALSE(ini.hasKey("User", "UIN"));
    EXPECT_EQ(ini.value("Accounts", "Name0"), "Bob  [User]  UIN=666");
}

TEST_F(AccListTest, StoreAllWritesTheListAndMergesTheFile) {
    writeFile({"count=2", "UIN0=123", "Name0=Old", "UIN1=777", "Name1=FileOnly"});
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    ASSERT_EQ(m_list.add("456", "Eve"), AddResult::Added);
    m_list.storeAll();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"123=Bob", "456=Eve", "777=FileOnly"}));
    EXPECT_EQ(file(), accounts({"count=3", "UIN0=123", "Name0=Bob", "UIN1=777", "Name1=FileOnly", "UIN2=456",
                                "Name2=Eve"}));
}

TEST_F(AccListTest, EraseMovesLaterEntriesDown) {
    writeFile({"count=3", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN2=3", "Name2=C"});
    m_list.load();
    EXPECT_EQ(m_list.eraseContact("2", "ignored"), EraseResult::Erased);
    EXPECT_EQ(file(), accounts({"count=2", "UIN0=1", "Name0=A", "UIN1=3", "Name1=C"}));
    EXPECT_EQ(pairs(), (std::vector<std::string>{"1=A", "3=C"}));
    // Without a UIN the nick is matched against the Name keys; the last entry just goes.
    EXPECT_EQ(m_list.eraseContact("", "C"), EraseResult::Erased);
    EXPECT_EQ(file(), accounts({"count=1", "UIN0=1", "Name0=A"}));
    EXPECT_EQ(pairs(), (std::vector<std::string>{"1=A"}));
}

TEST_F(AccListTest, EraseOutcomes) {
    writeFile({"count=1", "UIN0=1", "Name0=A"});
    ASSERT_EQ(m_list.add("9", "MemoryOnly"), AddResult::Added);
    EXPECT_EQ(m_list.eraseContact("", ""), EraseResult::NothingGiven);
    // Not stored: the contact leaves the list and the file stays as it was.
    EXPECT_EQ(m_list.eraseContact("9", ""), EraseResult::NotStored);
    EXPECT_FALSE(m_list.containsUin("9"));
    EXPECT_EQ(file(), accounts({"count=1", "UIN0=1", "Name0=A"}));

    // A stored count of 0 leaves the list alone too.
    writeFile({"count=0", "UIN0=9", "Name0=Kept"});
    ASSERT_EQ(m_list.add("9", "Kept"), AddResult::Added);
    EXPECT_EQ(m_list.eraseContact("9", ""), EraseResult::NothingStored);
    EXPECT_TRUE(m_list.containsUin("9"));
    EXPECT_EQ(file(), accounts({"count=0", "UIN0=9", "Name0=Kept"}));
}

TEST_F(AccListTest, EraseWithAHugeCountShiftsOnlyTheKeysThatExist) {
    writeFile({"count=2000000000", "UIN0=1", "Name0=A", "UIN1=2", "Name1=B", "UIN7=8", "Name7=H"});
    EXPECT_EQ(m_list.eraseContact("1", ""), EraseResult::Erased);
    // Every entry moved down by one; the missing ones stay missing (they read as empty).
    EXPECT_EQ(file(), accounts({"count=1999999999", "UIN0=2", "Name0=B", "UIN6=8", "Name6=H"}));
}

TEST_F(AccListTest, ABusyFileSkipsTheFileStepOnly) {
    writeFile({"count=1", "UIN0=1", "Name0=A"});
    const std::string before = file();
    // Hold the file's lock the way every user of the file does, and try from inside.
    const auto access = m_list.accListFile().access([&](IniFile&) {
        m_list.load();
        EXPECT_FALSE(m_list.containsUin("1"));
        // The add stands in the list; the file is not written.
        EXPECT_EQ(m_list.storeContact("123", "Bob"), AddResult::Added);
        EXPECT_TRUE(m_list.containsUin("123"));
        EXPECT_EQ(m_list.eraseContact("123", ""), EraseResult::LockTimedOut);
        EXPECT_TRUE(m_list.containsUin("123"));
        return false;
    });
    EXPECT_EQ(access, AccListFile::Access::Done);
    EXPECT_EQ(file(), before);
}

TEST_F(AccListTest, AFileTooLargeToReadWholeIsNeverOverwritten) {
    // Rewriting the part that was read would destroy the rest.
    writeFile({"count=1", "UIN0=1", "Name0=A"});
    const auto size = AccListFile::kMaxBytes + 1;
    std::filesystem::resize_file(m_dir.file("AccList.ini"), size);
    m_list.load();
    EXPECT_FALSE(m_list.containsUin("1"));
    EXPECT_EQ(m_list.storeContact("123", "Bob"), AddResult::Added);
    EXPECT_EQ(m_list.eraseContact("123", ""), EraseResult::Unreadable);
    EXPECT_TRUE(m_list.containsUin("123"));
    EXPECT_EQ(std::filesystem::file_size(m_dir.file("AccList.ini")), size);
}

TEST_F(AccListTest, TheUserSectionSurvivesEveryRewriteAndIsReachedUnderTheSameLock) {
    writeFile({"count=0"});
    EXPECT_EQ(m_list.storeContact("123", "Bob"), AddResult::Added);
    EXPECT_EQ(m_list.storeContact("456", "Eve"), AddResult::Added);
    EXPECT_EQ(m_list.eraseContact("123", ""), EraseResult::Erased);
    m_list.storeAll();
    EXPECT_EQ(file(), accounts({"count=1", "UIN0=456", "Name0=Eve"}));

    const auto access = m_list.accListFile().access([](IniFile& ini) {
        ini.setValue("User", "Name", "Robot");
        return true;
    });
    EXPECT_EQ(access, AccListFile::Access::Done);
    EXPECT_NE(file().find("Name=Robot\r\n"), std::string::npos);
}

} // namespace
} // namespace velmora
