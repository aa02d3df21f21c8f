// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/settings_file.h"

#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct RecordingView : ConsoleView {
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    void appendLine(const std::string& text) override { lines.push_back(text); }
    void showMembers(const std::vector<std::string>&) override {}
    void setScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string& text, const std::string&, MessageIcon) override { messages.push_back(text); }
};

struct IdleWindow : SessionWindowPort {
    std::string caption = "ICQ";
    int refusals = 0;
    void setButtonCaption(const std::string& c) override { caption = c; }
    std::string buttonCaption() const { return caption; }
    void setWindowTitle(const std::string&) override {}
    void refuseConnect(const std::string&, const std::string&) override { ++refusals; }
};

struct ApplicationTest : ::testing::Test {
    test::TempDir dir;
    test::FakeConnection connection;
    test::ManualClock clock{1000};
    test::FakeTimer timer1, timer2, timer3, timer4, timer5;
    RecordingView view;
    IdleWindow window;

    std::unique_ptr<Application> start() {
        return std::make_unique<Application>(
            dir.path(), ApplicationPlatform{connection, clock, timer1, timer2, timer3, timer4, timer5, view, window});
    }
};

TEST_F(ApplicationTest, WithoutFilesEverythingStartsWithItsDefaultsAndTheStartupTimerDoesNothing) {
    auto app = start();
    EXPECT_TRUE(app->contacts().snapshot().empty());
    EXPECT_EQ(app->commands().snapshot()->entries().size(), 30u);
    EXPECT_EQ(app->settings().snapshot().adminPassword, "tulpen");
    EXPECT_EQ(app->contacts().passwordAttemptLimit(), 10);
    EXPECT_EQ(timer3.interval(), 3000u);
    EXPECT_EQ(timer4.interval(), 600000u);
    EXPECT_EQ(timer2.interval(), 1000u);
    EXPECT_TRUE(timer3.fire());
    EXPECT_FALSE(timer3.isEnabled()); // fires once
    EXPECT_EQ(connection.host(), ""); // connectOnStart off: no connect
    EXPECT_EQ(window.refusals, 0);
}

TEST_F(ApplicationTest, StoredFilesAreInForceFromTheStart) {
    std::string options(413, '\0');
    options[1] = 'P';
    options[2] = 'T';
    options[411] = 3; // attempt limit 3, little-endian
    dir.write("options.dat", options);
    dir.write("banfile.txt", "123 - Bob\r\n");
    dir.write("Commands.ini", "[Meta]\r\ncount=1\r\n[Name]\r\n1=/enter\r\n");
    auto app = start();
    EXPECT_EQ(app->contacts().passwordAttemptLimit(), 3);
    EXPECT_TRUE(app->contacts().isBanned("123"));
    EXPECT_EQ(app->commands().snapshot()->findCommand("/enter"), 1);
}

TEST_F(ApplicationTest, ShutDownWritesAllThreeFilesEvenWhenTheFirstFails) {
    auto app = start();
    ASSERT_EQ(app->contacts().add("123", "Bob"), AddResult::Added);
    ASSERT_TRUE(app->contacts().setBannedByUin("123", true));
    std::filesystem::create_directory(dir.file("options.dat.tmp")); // options.dat cannot be replaced
    app->shutDown();
    EXPECT_FALSE(dir.exists("options.dat"));
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(dir.read("banfile.txt"), "123 - Bob\r\n");
    EXPECT_NE(dir.read("Commands.ini").find("count=30\r\n"), std::string::npos);
}

TEST_F(ApplicationTest, ShutDownCreatesA413ByteSettingsFile) {
    start()->shutDown();
    EXPECT_EQ(dir.read("options.dat").size(), 413u);
}

TEST_F(ApplicationTest, OperatorLineGoesToTheConsoleWithTheTimeAlways) {
    auto app = start();
    clock.setLocalTime({9, 5, 7});
    app->sendOperatorLine("hi");
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.back(), "[09:05:07] : hi"); // no own nick set
}

TEST_F(ApplicationTest, ClearingTheChatLeavesOnlyTheBotInIt) {
    dir.write("AccList.ini", "[User]\r\nUIN=100\r\nName=Bot\r\n");
    auto app = start();
    for (const auto& [uin, nick] : {std::pair{"100", "Bot"}, {"200", "Ann"}, {"300", "Bob"}}) {
        (void)app->contacts().add(uin, nick);
        ASSERT_TRUE(app->contacts().setInChatByUin(uin, true));
    }
    app->clearChat();
    EXPECT_TRUE(app->contacts().isInChat("100"));
    EXPECT_FALSE(app->contacts().isInChat("200"));
    EXPECT_FALSE(app->contacts().isInChat("300"));
}

TEST_F(ApplicationTest, HistoryViewShowsASmallFileWholeAndALargeOneFromItsFirstCompleteLine) {
    const std::string small(100, 'a');
    dir.write("ChatHist.txt", small);
    auto app = start();
    EXPECT_EQ(app->chatHistoryView(), small);

    // 20000 bytes of numbered lines: the view is the last 10239 bytes after their first LF.
    std::string large;
    for (int i = 0; large.size() < 20000; ++i) large += "line " + std::to_string(i) + "\r\n";
    large.resize(20000);
    dir.write("ChatHist.txt", large);
    const std::string tail = large.substr(20000 - 10239);
    const std::string expected = tail.substr(tail.find('\n') + 1);
    EXPECT_EQ(app->chatHistoryView(), expected);
    EXPECT_EQ(expected.rfind("line ", 0), 0u) << "the view starts at a line";

    // No line feed in the last 10239 bytes: they are shown whole.
    dir.write("ChatHist.txt", std::string(10240, 'x'));
    EXPECT_EQ(app->chatHistoryView(), std::string(10239, 'x'));
}

TEST_F(ApplicationTest, HistoryViewsShowNothingWithoutTheirFiles) {
    std::filesystem::create_directory(dir.file("ChatHist.txt")); // cannot be opened for appending
    auto app = start();
    EXPECT_EQ(app->chatHistoryView(), std::nullopt);
    EXPECT_EQ(app->programHistory(), std::nullopt);
    dir.write("history.txt", "v0.1\r\n");
    EXPECT_EQ(app->programHistory(), "v0.1\r\n");
}

TEST_F(ApplicationTest, ConfirmingTheAccountAfterARefusedConnectConnects) {
    auto app = start();
    app->session().startSession();
    EXPECT_EQ(window.refusals, 1);
    EXPECT_EQ(connection.host(), "");
    EXPECT_EQ(app->confirmOwnAccount("111", "pw", "Bot"), OwnAccount::Confirmed::Done);
    EXPECT_NE(connection.host(), "") << "the refused connect runs again";
    EXPECT_EQ(window.caption, "STOP");
    EXPECT_TRUE(app->contacts().isInChat("111"));
}

TEST_F(ApplicationTest, TogglesFlipTheSettings) {
    auto app = start();
    const Settings before = app->settings().snapshot();
    EXPECT_EQ(app->toggleSendOnEnter(), !before.sendOnEnter);
    EXPECT_EQ(app->toggleBotEnabled(), !before.botEnabled);
    EXPECT_EQ(app->settings().snapshot().sendOnEnter, !before.sendOnEnter);
    EXPECT_EQ(app->toggleSendOnEnter(), before.sendOnEnter);
}

TEST_F(ApplicationTest, StartUpSpeedIsTheSpeedInEffectWhenTheFlagsDisagree) {
    struct Case {
        bool slow, medium, fast;
        SpeedMode speedMode;
    };
    for (const Case& c :
         {Case{false, true, true, SpeedMode::Medium}, Case{false, false, true, SpeedMode::Fast},
          Case{true, false, true, SpeedMode::Medium}, Case{false, true, false, SpeedMode::Medium}}) {
        Settings stored;
        stored.chatSpeedSlow = c.slow;
        stored.chatSpeedMedium = c.medium;
        stored.chatSpeedFast = c.fast;
        test::FakeConsole console;
        ASSERT_TRUE(saveSettings(dir.path(), stored, "", 10, WindowGeometry{}, console));
        EXPECT_EQ(start()->rateLimiter().speedMode(), c.speedMode) << c.slow << c.medium << c.fast;
    }
}

} // namespace
} // namespace velmora
