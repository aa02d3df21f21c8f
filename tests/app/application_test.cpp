// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/settings_file.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"

#include "support/cp1251_literal.h"
#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// A ConsoleView that keeps every appended console line and every message box text in the order
// they came, so a test can check what start-up and shut-down showed; member lists, the scheme and
// the tray state are dropped.
struct RecordingView : ConsoleView {
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    void appendLine(const std::string& text) override { lines.push_back(text); }
    void showMembers(const std::vector<std::string>&) override {}
    void setScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string& text, const std::string&, MessageIcon) override {
        messages.push_back(text);
    }
};

struct IdleWindow : SessionWindowPort {
    std::string caption = "ICQ";
    int refusals = 0;
    void setButtonCaption(const std::string& c) override { caption = c; }
    std::string buttonCaption() const { return caption; }
    void setWindowTitle(const std::string&) override {}
    void refuseConnect(const std::string&, const std::string&) override { ++refusals; }
};

// Each test gets a fresh temporary folder and fresh fakes, and the clock starts at 1000. The
// members are declared before any Application built from them, and the platform holds them by
// reference, so they outlive every app a test starts.
struct ApplicationTest : ::testing::Test {
    test::TempDir dir;
    test::FakeConnection connection;
    test::ManualClock clock{1000};
    test::FakeTimer timer1, timer2, timer3, timer4, timer5;
    RecordingView view;
    IdleWindow window;

    // Builds a new Application over the fixture's folder each time it is called, so a second call
    // reads whatever files the folder holds at that moment. The platform is given the connection,
    // the clock, the five timers, the view and the window, in that order.
    std::unique_ptr<Application> start() {
        return std::make_unique<Application>(
            dir.path(),
            ApplicationPlatform{connection, clock, timer1, timer2, timer3, timer4, timer5, view, window});
    }
};

// An empty folder gives no contacts, the 30-entry default command table, the built-in admin
// password and an attempt limit of 10. Because connecting on start is off by default, firing the
// start-up timer leaves the host empty and shows no refusal.
TEST_F(ApplicationTest, WithoutFilesEverythingStartsWithItsDefaultsAndTheStartupTimerDoesNothing) {
    auto app = start();
    EXPECT_TRUE(app->contacts().snapshot().empty());
    EXPECT_EQ(app->commands().snapshot()->entries().size(), 30u);
    EXPECT_EQ(app->settings().snapshot().adminPassword, "tulpen");
    EXPECT_EQ(app->contacts().passwordAttemptLimit(), 10);
    EXPECT_EQ(timer3.interval(), 3000u);
    EXPECT_EQ(timer4.interval(), 600000u);
    EXPECT_EQ(timer2.interval(), 1000u);
    // fire() returning true shows the timer was enabled at start. The next check shows that it
    // disabled itself after that single run.
    EXPECT_TRUE(timer3.fire());
    EXPECT_FALSE(timer3.isEnabled()); // fires once
    EXPECT_EQ(connection.host(), ""); // connectOnStart off: no connect
    EXPECT_EQ(window.refusals, 0);
}

TEST_F(ApplicationTest, StoredFilesAreInForceFromTheStart) {
    // A 413-byte settings record, the same size shut-down writes, all zero except the bytes set
    // below; the attempt limit is read from offsets 411 and up.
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

// A directory in place of options.dat.tmp keeps options.dat from being replaced, yet shut-down
// shows just one message box. It still writes the ban line and a Commands.ini that holds the full
// 30-entry table.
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

// A ban made before shut-down, so that banfile.txt (created empty at start-up) shows when
// shut-down has rewritten it.
constexpr std::string_view kBanLine = "123 - Bob\r\n";

/// Which of the three files shut-down writes hold what it writes: options.dat and Commands.ini
/// exist, banfile.txt holds the ban.
std::vector<std::string> shutDownFilesWritten(const std::filesystem::path& folder) {
    // The names are checked in the fixed order options.dat, banfile.txt, Commands.ini, so the
    // result compares directly with the expected lists. banfile.txt counts only when it equals
    // kBanLine exactly, because start-up creates it empty.
    std::vector<std::string> written;
    if (std::filesystem::exists(folder / "options.dat")) written.emplace_back("options.dat");
    if (readWholeFile(folder / "banfile.txt") == kBanLine) written.emplace_back("banfile.txt");
    if (std::filesystem::exists(folder / "Commands.ini")) written.emplace_back("Commands.ini");
    return written;
}

/// Records every message box with the shut-down files already written when it showed: the box
/// of a write made to fail thus tells which writes ran before it and which after.
struct ShutDownWitness : RecordingView {
    // One message box, with a snapshot of the files already written at the moment it showed.
    struct Box {
        std::string text;
        std::string caption;
        MessageIcon icon;
        std::vector<std::string> writtenBefore;
    };
    // The folder must be set before shut-down, because showMessage reads it to take its snapshot.
    std::filesystem::path folder;
    std::vector<Box> boxes;
    // The snapshot is taken while the box is being shown, so a file written after the failed one
    // is missing from it; this is how the test learns the order of the writes.
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        boxes.push_back({text, caption, icon, shutDownFilesWritten(folder)});
    }
};

// For each case this builds a new Application in its own subfolder with the witness as view, adds
// and bans 123, and blocks each failing file with a .tmp directory. It then checks every box's
// text, caption, error icon and prior writes, and checks the final set of files.
TEST_F(ApplicationTest, ShutDownWritesOptionsThenBanListThenCommandsEvenWhenOneFails) {
    const std::string settingsRefused = cp1251::fromUtf8("Невозможно сохранить настройки. Файл недоступен.");
    const std::string banListRefused =
        cp1251::fromUtf8("Невозможно сохранить список банов. Файл недоступен.");
    // The Commands.ini box is told apart only by being neither of the other two: no text of its
    // own is required of it.
    const std::optional<std::string> commandsRefused;
    struct Expected {
        std::optional<std::string> text;
        std::vector<std::string> writtenBefore;
    };
    struct Case {
        const char* what;
        std::vector<std::string> failing;
        std::vector<Expected> boxes;
    };
    // Worked case: when options.dat and Commands.ini fail, the first box shows before anything is
    // written. The second shows after banfile.txt, and in the end only banfile.txt is written.
    const std::vector<Case> cases = {
        {"nothing fails", {}, {}},
        {"options.dat fails before the other two are written", {"options.dat"}, {{settingsRefused, {}}}},
        {"banfile.txt fails after options.dat and before Commands.ini",
         {"banfile.txt"},
         {{banListRefused, {"options.dat"}}}},
        {"Commands.ini fails after the other two",
         {"Commands.ini"},
         {{commandsRefused, {"options.dat", "banfile.txt"}}}},
        {"options.dat and Commands.ini fail around the ban list",
         {"options.dat", "Commands.ini"},
         {{settingsRefused, {}}, {commandsRefused, {"banfile.txt"}}}},
        {"all three fail, each in its turn",
         {"options.dat", "banfile.txt", "Commands.ini"},
         {{settingsRefused, {}}, {banListRefused, {}}, {commandsRefused, {}}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ShutDownWitness witness;
        // Each run uses its own subfolder run0, run1 and so on, so files written by an earlier
        // case cannot count as written in a later one.
        witness.folder = dir.file("run" + std::to_string(i));
        std::filesystem::create_directory(witness.folder);
        auto app = std::make_unique<Application>(
            witness.folder,
            ApplicationPlatform{connection, clock, timer1, timer2, timer3, timer4, timer5, witness, window});
        ASSERT_EQ(app->contacts().add("123", "Bob"), AddResult::Added);
        ASSERT_TRUE(app->contacts().setBannedByUin("123", true));
        // A folder where the file's replacement is written keeps the file from being replaced.
        for (const auto& name : c.failing)
            std::filesystem::create_directory(witness.folder / (name + ".tmp"));
        app->shutDown();

        // An ASSERT inside the loop ends the whole test at the first case whose box count differs,
        // so the case name is streamed with it.
        ASSERT_EQ(witness.boxes.size(), c.boxes.size()) << c.what;
        for (std::size_t k = 0; k < c.boxes.size(); ++k) {
            const auto& box = witness.boxes[k];
            const auto& expected = c.boxes[k];
            if (expected.text) {
                EXPECT_EQ(box.text, *expected.text) << c.what << ", box " << k;
            } else {
                EXPECT_FALSE(box.text.empty()) << c.what << ", box " << k;
                EXPECT_NE(box.text, settingsRefused) << c.what << ", box " << k;
                EXPECT_NE(box.text, banListRefused) << c.what << ", box " << k;
            }
            EXPECT_EQ(box.caption, cp1251::fromUtf8("Ошибка")) << c.what << ", box " << k;
            EXPECT_EQ(box.icon, MessageIcon::Error) << c.what << ", box " << k;
            EXPECT_EQ(box.writtenBefore, expected.writtenBefore) << c.what << ", box " << k;
        }
        // The expected final set is the three names in write order minus the failing ones.
        // erase_if keeps that order, so the list compares with shutDownFilesWritten's fixed order.
        std::vector<std::string> written = {"options.dat", "banfile.txt", "Commands.ini"};
        std::erase_if(written,
                      [&](const std::string& name) { return std::ranges::count(c.failing, name) > 0; });
        EXPECT_EQ(shutDownFilesWritten(witness.folder), written) << c.what;
    }
}

// A default app, shut down at once, writes a settings file of exactly 413 bytes.
TEST_F(ApplicationTest, ShutDownCreatesA413ByteSettingsFile) {
    start()->shutDown();
    EXPECT_EQ(dir.read("options.dat").size(), 413u);
}

// Start-up deletes the .tmp leftovers of the six files that are replaced whole. It leaves any
// other .tmp name untouched, and it does not rewrite options.dat, which still reads "mine"
// afterwards.
TEST_F(ApplicationTest, StartUpRemovesWhatAKilledReplacementLeftAndNothingElse) {
    const char* leftOvers[] = {"options.dat.tmp", "BotInfo.txt.tmp", "BotHello.txt.tmp",
                               "AccList.ini.tmp", "banfile.txt.tmp", "Commands.ini.tmp"};
    for (const char* name : leftOvers)
        dir.write(name, "half");
    // Not temporaries of the program's replacements: the history files are only appended to.
    const char* others[] = {"ChatHist.txt.tmp", "history.txt.tmp", "Server.ini.tmp", "notes.tmp",
                            "options.dat"};
    for (const char* name : others)
        dir.write(name, "mine");
    auto app = start();
    for (const char* name : leftOvers)
        EXPECT_FALSE(dir.exists(name)) << name;
    for (const char* name : others)
        EXPECT_EQ(dir.read(name), "mine") << name;
}

TEST_F(ApplicationTest, AChatPasswordLeftBuiltInIsASystemLineAtStartUp) {
    // Collects the console lines that begin with the built-in password warning's prefix.
    const auto warningLines = [this] {
        std::vector<std::string> found;
        for (const std::string& line : view.lines)
            if (line.starts_with(test::cp("Внимание: парол"))) found.push_back(line);
        return found;
    };
    {
        auto app = start();
        // Without options.dat both passwords are built in, and exactly one warning line is shown;
        // it equals the app's own builtInPasswordWarning(). ChatHist.txt reads empty, because
        // system history is off by default.
        ASSERT_EQ(warningLines().size(), 1u) << "without options.dat both passwords are the built-in ones";
        EXPECT_EQ(warningLines().front(), app->builtInPasswordWarning());
        EXPECT_EQ(dir.read("ChatHist.txt"), "") << "system lines stay out of the history by default";
    }
    // With system history on the line is kept there too, like every system line.
    Settings settings;
    // With system history on and only the admin password changed, the single warning names the
    // moderator password alone and is also written to ChatHist.txt.
    settings.saveSystemHistory = true;
    settings.adminPassword = "own";
    test::FakeConsole console;
    ASSERT_TRUE(saveSettings(dir.path(), settings, "", 10, {}, console));
    view.lines.clear();
    {
        auto app = start();
        ASSERT_EQ(warningLines().size(), 1u);
        EXPECT_NE(warningLines().front().find(test::cp("пароль модератора встроенный")), std::string::npos);
        EXPECT_NE(dir.read("ChatHist.txt").find(warningLines().front()), std::string::npos);
    }
    // Once both passwords are the operator's own, no warning line is shown and
    // builtInPasswordWarning() is empty.
    settings.moderatorPassword = "own2";
    ASSERT_TRUE(saveSettings(dir.path(), settings, "", 10, {}, console));
    view.lines.clear();
    auto app = start();
    EXPECT_TRUE(warningLines().empty());
    EXPECT_FALSE(app->builtInPasswordWarning());
}

TEST_F(ApplicationTest, OperatorLineGoesToTheConsoleWithTheTimeAlways) {
    auto app = start();
    // The clock is set to 09:05:07, and the line reads "[09:05:07] : hi": the time is zero-padded,
    // and the nick before the colon is empty.
    clock.setLocalTime({9, 5, 7});
    app->sendOperatorLine("hi");
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.back(), "[09:05:07] : hi"); // no own nick set
}

TEST_F(ApplicationTest, ClearingTheChatLeavesOnlyTheBotInIt) {
    // AccList.ini's [User] section names UIN 100, and clearChat keeps that UIN in the chat while
    // taking the other two members out.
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

// A small history is shown whole. A large one is cut to its last 10239 bytes and then shown from
// just after the first LF in them, so it starts on a complete line.
TEST_F(ApplicationTest, HistoryViewShowsASmallFileWholeAndALargeOneFromItsFirstCompleteLine) {
    const std::string small(100, 'a');
    dir.write("ChatHist.txt", small);
    auto app = start();
    EXPECT_EQ(app->chatHistoryView(), small);

    // 20000 bytes of numbered lines: the view is the last 10239 bytes after their first LF.
    std::string large;
    // Appends "line N\r\n" until there are at least 20000 bytes, then cuts to exactly 20000, which
    // may split the last line.
    for (int i = 0; large.size() < 20000; ++i)
        large += "line " + std::to_string(i) + "\r\n";
    large.resize(20000);
    dir.write("ChatHist.txt", large);
    // 20000 - 10239 = 9761, so the tail starts mid-line and the expected view skips up to and
    // including its first LF.
    const std::string tail = large.substr(20000 - 10239);
    const std::string expected = tail.substr(tail.find('\n') + 1);
    EXPECT_EQ(app->chatHistoryView(), expected);
    EXPECT_EQ(expected.rfind("line ", 0), 0u) << "the view starts at a line";

    // No line feed in the last 10239 bytes: they are shown whole.
    dir.write("ChatHist.txt", std::string(10240, 'x'));
    // 10240 'x' bytes contain no LF, so the view is the last 10239 bytes as they are.
    EXPECT_EQ(app->chatHistoryView(), std::string(10239, 'x'));
}

TEST_F(ApplicationTest, HistoryViewsShowNothingWithoutTheirFiles) {
    // With ChatHist.txt a directory, the chat history view is nullopt. With no history.txt and no
    // installed copy, the program history is nullopt as well.
    std::filesystem::create_directory(dir.file("ChatHist.txt")); // cannot be opened for appending
    auto app = start();
    EXPECT_EQ(app->chatHistoryView(), std::nullopt);
    EXPECT_EQ(app->programHistory(), std::nullopt);
    // The copy installed with the program stands in for a folder without its own.
    const std::filesystem::path installed = dir.file("installed-history.txt");
    EXPECT_EQ(app->programHistory(installed), std::nullopt) << "nor one installed";
    dir.write("installed-history.txt", "v0.2 installed\r\n");
    // The installed copy is used only while the folder has no history.txt of its own; once it has
    // one, that one is returned whether or not a path is given.
    EXPECT_EQ(app->programHistory(installed), "v0.2 installed\r\n");
    dir.write("history.txt", "v0.1\r\n");
    EXPECT_EQ(app->programHistory(), "v0.1\r\n");
    EXPECT_EQ(app->programHistory(installed), "v0.1\r\n") << "the folder's own comes first";
}

TEST_F(ApplicationTest, ConfirmingTheAccountAfterARefusedConnectConnects) {
    // Starting a session with no account confirmed is refused once and connects nowhere.
    // Confirming the account then reruns the connect, sets the button caption to "STOP" and puts
    // the account in the chat.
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
    // Each toggle returns the new value and stores it in the settings, so toggling twice brings
    // the original value back.
    const Settings before = app->settings().snapshot();
    EXPECT_EQ(app->toggleSendOnEnter(), !before.sendOnEnter);
    EXPECT_EQ(app->toggleBotEnabled(), !before.botEnabled);
    EXPECT_EQ(app->settings().snapshot().sendOnEnter, !before.sendOnEnter);
    EXPECT_EQ(app->toggleSendOnEnter(), before.sendOnEnter);
}

// Each case stores the three speed flags, starts a new app and reads its speed mode. Medium and
// fast give Medium, fast alone gives Fast, slow and fast give Medium, and medium alone gives
// Medium.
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
