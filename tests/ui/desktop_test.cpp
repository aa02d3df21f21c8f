// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program as its operator sees it, end to end: the window on the real platform with
// the program below it on its own thread, signed on to the local OSCAR server over 127.0.0.1,
// with scripted members joining, talking and leaving.
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"
#include "faults/quick_pause_clock.h"
#include "integration/support/bot_texts.h"
#include "integration/support/chat_user.h"
#include "tools/desktop_rig/bot_folder.h"
#include "tools/oscar_server/oscar_server.h"
#include "window_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr auto kSignOnWait = 45s;
constexpr auto kLineWait = 30s;

AccountBook serverAccounts() {
    AccountBook book;
    for (const char* spec : {"10001:secret:Bot", "10002:alpha:Alice", "10003:bravo:Bob"})
        book.add(*parseAccountSpec(spec));
    return book;
}

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto problem = m_server.listen({});
        ASSERT_FALSE(problem) << *problem;
        ASSERT_TRUE(writeBotFolder(m_dir.path(), {.uin = "10001",
                                                  .password = "secret",
                                                  .nick = "Bot",
                                                  .loginPort = m_server.loginPort(),
                                                  .settings = {}}));

        m_core = std::make_unique<CoreHost>(
            m_dir.path(), m_bridge, m_bridge,
            [] {
                CorePlatform platform;
                // The sign-on's 5 s pause lasts half a second; ticks and sockets are real.
                platform.clock = std::make_unique<test::QuickPauseClock>();
                platform.connection = std::make_unique<QtConnection>();
                for (auto& timer : platform.timers)
                    timer = std::make_unique<QtTimer>();
                return platform;
            },
            CoreHost::Threading::OwnThread);
        m_window = std::make_unique<MainWindow>(*m_core, m_bridge);
        m_ui = std::make_unique<test::WindowControls>(*m_window);
        m_window->showAtStartUp();
    }
    void TearDown() override {
        m_window.reset();
        m_core.reset();
    }

    [[nodiscard]] bool logHas(const QString& fragment, std::chrono::milliseconds timeout = kLineWait) const {
        return test::waitUntil([&] { return m_ui->log()->toPlainText().contains(fragment); }, timeout);
    }
    /// The panel lists `nicks` (in the list's order, which the chat's joins sort by nick).
    [[nodiscard]] ::testing::AssertionResult panelShows(QStringList nicks) const {
        nicks.sort();
        const auto shown = [this] {
            QStringList listed = m_ui->memberNicks();
            listed.sort();
            return listed;
        };
        if (test::waitUntil([&] { return shown() == nicks; }, kLineWait))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the member panel shows " << m_ui->memberNicks().join(", ").toStdString();
    }

    QtClock m_serverClock;
    OscarServer m_server{serverAccounts(), m_serverClock};
    test::TempDir m_dir;
    WindowBridge m_bridge;
    std::unique_ptr<CoreHost> m_core;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<test::WindowControls> m_ui;
};

TEST_F(DesktopTest, TheOperatorSignsOnWatchesTheChatTalksIntoItAndClosingWritesTheFiles) {
    QPushButton* connectButton = m_ui->button("connectButton");
    QTest::mouseClick(connectButton, Qt::LeftButton);
    ASSERT_TRUE(logHas(QStringLiteral("Добро пожаловать в ICQ чат!!!"), kSignOnWait))
        << m_ui->log()->toPlainText().toStdString();
    EXPECT_EQ(connectButton->text(), "STOP");
    EXPECT_EQ(m_window->windowTitle(), "Velmora - Bot (10001)");
    EXPECT_TRUE(test::waitUntil(
        [&] { return m_ui->log()->palette().color(QPalette::Text) == QColor(166, 202, 240); }, kLineWait))
        << "online colours";

    // The bot answers commands once the operator switches it on.
    m_ui->item("botItem")->trigger();
    EXPECT_TRUE(m_ui->item("botItem")->isChecked());

    test::ChatUser alice("10002", "alpha", "10001");
    test::ChatUser bob("10003", "bravo", "10001");
    ASSERT_TRUE(alice.signOn(m_server.loginPort()));
    ASSERT_TRUE(bob.signOn(m_server.loginPort()));
    ASSERT_TRUE(alice.says("/in Alice"));
    ASSERT_TRUE(alice.receives(test::greeting("Alice")));
    ASSERT_TRUE(panelShows({"Bot", "Alice"}));
    ASSERT_TRUE(bob.says("/in Bob"));
    ASSERT_TRUE(bob.receives(test::greeting("Bob")));
    ASSERT_TRUE(panelShows({"Bot", "Alice", "Bob"}));

    ASSERT_TRUE(alice.says("Всем привет!"));
    ASSERT_TRUE(bob.receivesRelay("Alice", "Всем привет!"));
    EXPECT_TRUE(logHas(QStringLiteral("Alice: Всем привет!")));

    // The operator's line, sent with Ctrl+Enter (Enter alone breaks the line by default).
    // QTest types ASCII only: the Cyrillic text goes in as an input method would put it.
    m_ui->input()->setFocus();
    m_ui->input()->insertPlainText(QStringLiteral("Привет от оператора"));
    QTest::keyClick(m_ui->input(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(alice.receivesRelay("Bot", "Привет от оператора"));
    ASSERT_TRUE(bob.receivesRelay("Bot", "Привет от оператора"));
    EXPECT_TRUE(logHas(QStringLiteral("] Bot: Привет от оператора")));

    ASSERT_TRUE(alice.says("/out"));
    ASSERT_TRUE(panelShows({"Bot", "Bob"}));

    QSignalSpy finished(m_window.get(), &MainWindow::finished);
    m_window->close();
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }, kLineWait));
    EXPECT_EQ(m_dir.read("options.dat").size(), 413u);
    EXPECT_EQ(m_dir.read("banfile.txt"), "");
    EXPECT_NE(m_dir.read("Commands.ini").find("count=30\r\n"), std::string::npos);
    EXPECT_NE(m_dir.read("ChatHist.txt").find(cp1251::fromUtf8("Alice: Всем привет!")), std::string::npos);
}

} // namespace
} // namespace velmora
