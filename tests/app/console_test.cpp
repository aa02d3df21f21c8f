// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/console.h"
#include "app/history_log.h"
#include "contacts/contact_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Checks how Console sends text to its view, the chat history file and the member panel.
// RecordingView keeps each appended line and the last member list, and ignores the other view
// calls. The history tests compare the exact bytes of the file, CRLF included.
struct RecordingView : ConsoleView {
    std::vector<std::string> lines;
    std::vector<std::string> members;
    void appendLine(const std::string& text) override { lines.push_back(text); }
    void showMembers(const std::vector<std::string>& nicks) override { members = nicks; }
    void setScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
};

struct ConsoleTest : ::testing::Test {
    test::TempDir dir;
    ContactList contacts{dir.file("AccList.ini")};
    HistoryLog history;
    RecordingView view;
    // Declared after view, history and contacts because members are built in declaration order and
    // Console is built from all three.
    Console console{view, history, contacts};
};

TEST_F(ConsoleTest, LinesReachTheHistoryOnlyWhenAskedEachEndedByCrLf) {
    ASSERT_TRUE(history.open(dir.file("ChatHist.txt")));
    console.writeConsole("system line", false);
    console.writeConsole("chat line", true);
    console.writeHistory("hidden command");
    EXPECT_EQ(view.lines, (std::vector<std::string>{"system line", "chat line"}));
    // Readable while open, since every entry is flushed at once.
    EXPECT_EQ(dir.read("ChatHist.txt"), "chat line\r\nhidden command\r\n");
}

TEST_F(ConsoleTest, HistoryAppendsToWhatAnEarlierRunWrote) {
    dir.write("ChatHist.txt", "old\r\n");
    ASSERT_TRUE(history.open(dir.file("ChatHist.txt")));
    console.writeConsole("new", true);
    EXPECT_EQ(dir.read("ChatHist.txt"), "old\r\nnew\r\n");
}

TEST_F(ConsoleTest, UnopenedHistoryDropsEntriesSilently) {
    // The folder does not exist, so open fails; the later write must still reach the view.
    EXPECT_FALSE(history.open(dir.file("no/such/folder/ChatHist.txt")));
    console.writeConsole("line", true);
    EXPECT_EQ(view.lines.size(), 1u);
}

TEST_F(ConsoleTest, MemberPanelListsTheMembersNicksInListOrder) {
    ASSERT_EQ(contacts.add("1", "bob"), AddResult::Added);
    ASSERT_EQ(contacts.add("2", "al"), AddResult::Added);
    ASSERT_EQ(contacts.add("3", "cy"), AddResult::Added);
    ASSERT_TRUE(contacts.setInChatByUin("3", true));
    ASSERT_TRUE(contacts.setInChatByUin("1", true));
    console.refreshMemberPanel();
    // Members come out in list order, bob before cy, even though 3 joined the chat before 1.
    EXPECT_EQ(view.members, (std::vector<std::string>{"bob", "cy"}));
}

} // namespace
} // namespace velmora
