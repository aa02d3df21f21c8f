// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_list.h"

#include "common/cp1251.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// Operations in memory never touch the file, so a path nobody writes is enough.
class ContactListTest : public ::testing::Test {
  protected:
    test::TempDir m_dir;
    ContactList m_list{m_dir.file("AccList.ini")};

    std::vector<std::string> nicks() const {
        std::vector<std::string> out;
        for (const Contact& c : m_list.snapshot())
            out.push_back(c.nick);
        return out;
    }
};

TEST_F(ContactListTest, AddChecksRunInOrderAndTheFirstThatAppliesWins) {
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    struct Case {
        const char* uin;
        const char* nick;
        AddResult expected;
    };
    const Case cases[] = {
        {"123", "Bob", AddResult::Added},                      // the same pair again changes nothing
        {"456", "Bob", AddResult::NickTaken},                  // nick of another UIN
        {"123", "Robert", AddResult::UinListedUnderOtherNick}, // UIN listed as Bob
        {"1234567890", "Ten", AddResult::UinTooLong},          // 10 digits
        {"12a", "Letters", AddResult::UinNotDigits},
        {"", "Nobody", AddResult::EmptyUin},
        {"789", "", AddResult::EmptyNick},
        {"", "", AddResult::EmptyUin},                   // the empty UIN is reported first
        {"12345678901a", "Both", AddResult::UinTooLong}, // length before digits
        {"1a", "Bob", AddResult::NickTaken},             // uniqueness before form
        {"-1", "Minus", AddResult::UinNotDigits},
        {"123456789", "Nine", AddResult::Added}, // 9 digits is the longest UIN
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_list.add(c.uin, c.nick), c.expected) << c.uin << " / " << c.nick;
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Bob", "Nine"}));
    EXPECT_EQ(m_list.nickOf("123"), "Bob"); // 7 does not rename
    EXPECT_EQ(static_cast<int>(AddResult::UinListedUnderOtherNick), 7);
}

TEST(ContactListResults, CodesKeepTheirNumbers) {
    // The numbers are part of the contact list's interface: callers pick their messages by them.
    const std::pair<AddResult, int> addCodes[] = {
        {AddResult::Added, 1},
        {AddResult::EmptyUin, 2},
        {AddResult::EmptyNick, 3},
        {AddResult::NickTaken, 4},
        {AddResult::UinNotDigits, 5},
        {AddResult::UinTooLong, 6},
        {AddResult::UinListedUnderOtherNick, 7},
    };
    for (const auto& [result, number] : addCodes)
        EXPECT_EQ(static_cast<int>(result), number);
    const std::pair<RenameResult, int> renameCodes[] = {
        {RenameResult::Renamed, 1}, {RenameResult::UinNotListed, 2}, {RenameResult::NickTaken, 3}};
    for (const auto& [result, number] : renameCodes)
        EXPECT_EQ(static_cast<int>(result), number);
}

TEST_F(ContactListTest, NicksAreKeptAsTheFilesGiveThemBack) {
    // The INI reader trims blanks and line breaks become spaces: the list holds the nick in
    // that form, so a contact cannot come back from the file under another contact's nick.
    ASSERT_EQ(m_list.add("1", "Ann"), AddResult::Added);
    EXPECT_EQ(m_list.add("2", "Ann "), AddResult::NickTaken);
    EXPECT_EQ(m_list.add("2", "\tBob\r\n"), AddResult::Added);
    EXPECT_EQ(m_list.nickOf("2"), "Bob");
    EXPECT_EQ(m_list.add("3", " \t"), AddResult::EmptyNick);
    EXPECT_EQ(m_list.rename("2", "  "), RenameResult::NickTaken);
    EXPECT_EQ(m_list.nickOf("2"), "Bob");
}

TEST_F(ContactListTest, RenameAndAddOrRename) {
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    ASSERT_EQ(m_list.add("456", "Eve"), AddResult::Added);
    EXPECT_EQ(m_list.rename("123", "Bob"), RenameResult::NickTaken); // its own nick counts too
    EXPECT_EQ(m_list.rename("123", "Eve"), RenameResult::NickTaken);
    EXPECT_EQ(m_list.rename("999", "Zed"), RenameResult::UinNotListed);
    EXPECT_EQ(m_list.rename("123", "Robert"), RenameResult::Renamed);
    EXPECT_FALSE(m_list.containsNick("Bob"));
    EXPECT_EQ(m_list.uinOf("Robert"), "123");
    // The old nick is free again, and the lookups follow the new one.
    EXPECT_EQ(m_list.add("789", "Bob"), AddResult::Added);
    EXPECT_EQ(m_list.addOrRename("456", "Evelyn"), AddResult::UinListedUnderOtherNick);
    EXPECT_EQ(m_list.nickOf("456"), "Evelyn");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Robert", "Evelyn", "Bob"}));
}

TEST_F(ContactListTest, LookupsAreExactAndReturnCopies) {
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    EXPECT_FALSE(m_list.containsNick("bob"));
    EXPECT_FALSE(m_list.containsUin("0123"));
    EXPECT_EQ(m_list.nickOf("999"), "");
    EXPECT_EQ(m_list.uinOf("Nobody"), "");
    EXPECT_FALSE(m_list.findByUin("999").has_value());
    auto copy = m_list.findByNick("Bob");
    ASSERT_TRUE(copy.has_value());
    copy->flags.banned = true;
    EXPECT_FALSE(m_list.isBanned("123"));
    EXPECT_FALSE(m_list.setBannedByUin("999", true));
    EXPECT_FALSE(m_list.setInChatByNick("Nobody", true));
    EXPECT_FALSE(m_list.registerBadPassword("999"));
}

TEST_F(ContactListTest, BannedContactsCannotBeInTheChat) {
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    EXPECT_TRUE(m_list.setInChatByUin("123", true));
    EXPECT_TRUE(m_list.isInChat("123"));
    EXPECT_TRUE(m_list.setBannedByNick("Bob", true));
    EXPECT_FALSE(m_list.isInChat("123"));
    EXPECT_FALSE(m_list.setInChatByUin("123", true));
    EXPECT_FALSE(m_list.setInChatByNick("Bob", true));
    EXPECT_FALSE(m_list.isInChat("123"));
    // Unbanning also takes the contact out of the chat and does not bring it back.
    EXPECT_TRUE(m_list.setBannedByUin("123", false));
    EXPECT_FALSE(m_list.isInChat("123"));
    EXPECT_TRUE(m_list.setInChatByUin("123", true));
    EXPECT_TRUE(m_list.setBannedByUin("123", false));
    EXPECT_FALSE(m_list.isInChat("123"));
    EXPECT_FALSE(m_list.isBanned("123"));
}

TEST_F(ContactListTest, RolesExcludeEachOtherAndClearTheBadPasswordCount) {
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    m_list.setModerator("123", true);
    EXPECT_FALSE(m_list.registerBadPassword("123"));
    m_list.setAdmin("123", true);
    EXPECT_TRUE(m_list.isAdmin("123"));
    EXPECT_FALSE(m_list.isModerator("123"));
    EXPECT_EQ(m_list.findByUin("123")->badPasswordCount, 0u);
    m_list.setAdmin("123", false);
    EXPECT_FALSE(m_list.isAdmin("123"));
    m_list.setOnline("123", true);
    EXPECT_TRUE(m_list.isOnline("123"));
    EXPECT_EQ(m_list.findByUin("123")->flags, (ContactFlags{false, false, false, false, true}));
}

TEST_F(ContactListTest, TheLimitOfWrongPasswordsBansTheContact) {
    ASSERT_EQ(m_list.add("123", "Bob"), AddResult::Added);
    ASSERT_EQ(m_list.add("456", "Eve"), AddResult::Added);
    EXPECT_EQ(m_list.passwordAttemptLimit(), 10);
    ASSERT_FALSE(m_list.registerBadPassword("456"));
    ASSERT_EQ(m_list.findByUin("456")->badPasswordCount, 1u);
    m_list.setPasswordAttemptLimit(3); // also clears Eve's count
    ASSERT_TRUE(m_list.setInChatByUin("123", true));
    EXPECT_FALSE(m_list.registerBadPassword("123"));
    EXPECT_FALSE(m_list.registerBadPassword("123"));
    EXPECT_TRUE(m_list.registerBadPassword("123")); // the third reaches the limit
    EXPECT_TRUE(m_list.isBanned("123"));
    EXPECT_FALSE(m_list.isInChat("123"));
    EXPECT_EQ(m_list.findByUin("456")->badPasswordCount, 0u);

    // A reset starts the count again.
    EXPECT_FALSE(m_list.registerBadPassword("456"));
    m_list.resetBadPasswordsByNick("Eve");
    EXPECT_FALSE(m_list.registerBadPassword("456"));
    EXPECT_FALSE(m_list.registerBadPassword("456"));
    m_list.resetBadPasswordsByUin("456");
    EXPECT_EQ(m_list.findByUin("456")->badPasswordCount, 0u);
}

TEST_F(ContactListTest, SortKeepsOrderWithinOneFirstLetterAndPutsCyrillicFirst) {
    const std::string vasya = cp1251::fromUtf8("Вася");
    const std::string yasha = cp1251::fromUtf8("яша");
    for (const std::string& nick : {std::string("bob"), std::string("Alice"), vasya, std::string("anna"),
                                    std::string("7up"), yasha, std::string("Bert")})
        ASSERT_EQ(m_list.add(std::to_string(100 + nicks().size()), nick), AddResult::Added);
    m_list.sortByNick();
    // Signed bytes: 'В' (0xC2) and 'я' (0xFF) are negative and sort first; only the first
    // letter counts, so Alice/anna and bob/Bert keep their insertion order.
    EXPECT_EQ(nicks(), (std::vector<std::string>{vasya, yasha, "7up", "Alice", "anna", "bob", "Bert"}));
    // The lookups follow the contacts to their new places.
    EXPECT_EQ(m_list.uinOf("7up"), "104");
    EXPECT_EQ(m_list.nickOf("102"), vasya);
}

TEST_F(ContactListTest, RemovalByNickOrUinKeepsTheOthersInOrder) {
    for (const char* nick : {"a", "b", "c", "d"})
        ASSERT_EQ(m_list.add(std::string(1, static_cast<char>(nick[0] - 'a' + '1')), nick), AddResult::Added);
    m_list.removeByNick("a");  // the first
    m_list.removeByUin("4");   // the last
    m_list.removeByUin("999"); // nobody: nothing happens
    EXPECT_EQ(nicks(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(m_list.snapshot().front().uin, "2");
}

} // namespace
} // namespace velmora
