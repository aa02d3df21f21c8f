// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/text_codec.h"
#include "app/settings_file.h"
#include "app/ui/console_scheme.h"
#include "app/ui/text_viewer.h"
#include "common/cp1251.h"
#include "contacts/ini_file.h"
#include "support/fake_console.h"
#include "window_rig.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Adds to FakeDesktopTest a helper that writes the contact file directly, in its on-disk CR LF
// form.
class MainWindowTest : public test::FakeDesktopTest {
  protected:
    /// The bot 100 (Bot) and Ann 200 in the chat, the bot's account in section User.
    void writeChatOfTwo() {
        // [User] holds the bot's own account and [Accounts] the contact list, with one entry at
        // index 0.
        m_dir.write("AccList.ini", "[User]\r\nUIN=100\r\nName=Bot\r\n[Accounts]\r\ncount=1\r\n"
                                   "UIN0=200\r\nName0=Ann\r\n");
    }
};

TEST_F(MainWindowTest, EnterAndCtrlEnterSendOrBreakTheLineByTheMode) {
    writeChatOfTwo();
    start();
    // By default Enter breaks the line and Ctrl+Enter sends.
    ASSERT_FALSE(app().settings().snapshot().sendOnEnter);
    QPlainTextEdit* input = ui().input();
    // Enter breaks the line, Ctrl+Enter sends the box as typed.
    QTest::keyClicks(input, "one");
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, "two");
    EXPECT_EQ(input->toPlainText(), "one\ntwo");
    // Ctrl+Return sends the whole box, line break included, so the log ends with both lines after
    // the stamp "[09:05:07] Bot: ".
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_TRUE(ui().log()->toPlainText().endsWith("[09:05:07] Bot: one\ntwo"));

    // The other mode, switched by the button: Enter sends, also an empty box.
    QTest::mouseClick(ui().button("modeButton"), Qt::LeftButton);
    // Return sends even an empty box: the log ends with the prefix and nothing after it.
    QTest::keyClick(input, Qt::Key_Return);
    settle();
    EXPECT_TRUE(ui().log()->toPlainText().endsWith("[09:05:07] Bot: "));
    QTest::keyClicks(input, "a");
    // In this mode Ctrl+Return breaks the line instead, so "a\n" stays in the box unsent.
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), "a\n");
    // This passes when the box has focus or when no widget holds focus at all, as on an inactive
    // window. It fails only if focus moved to another widget.
    EXPECT_TRUE(input->hasFocus() || !QApplication::focusWidget()) << "focus stays in the box";
}

// The mode button and the menu item each change the setting, and the other one follows.
TEST_F(MainWindowTest, SendOnEnterFollowsTheButtonAndTheMenuItem) {
    start();
    QPushButton* mode = ui().button("modeButton");
    QAction* item = ui().item("sendOnEnterItem");
    // "<-'" marks the Enter-breaks mode and "V" the send-on-Enter mode.
    EXPECT_EQ(mode->text(), "<-'");
    EXPECT_FALSE(item->isChecked());

    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(mode->text(), "V");
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(app().settings().snapshot().sendOnEnter);

    item->trigger();
    EXPECT_EQ(mode->text(), "<-'");
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(app().settings().snapshot().sendOnEnter);
}

TEST_F(MainWindowTest, ClearingTheChatAsksFirstAndLeavesOnlyTheBot) {
    writeChatOfTwo();
    start();
    // The bot's UIN 100 is added as a contact so both 100 and 200 can be in the chat.
    ASSERT_EQ(app().contacts().add("100", "Bot"), AddResult::Added);
    ASSERT_TRUE(app().contacts().setInChatByUin("100", true));
    ASSERT_TRUE(app().contacts().setInChatByUin("200", true));
    const QString question = QStringLiteral("Список чата будет очищен. Вы уверены?");

    // No is answered first and must change nothing; Yes then clears everyone except the bot's own
    // UIN.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        ui().item("clearChatItem")->trigger();
        QMessageBox* box = test::visibleBox(question);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Сброс чата"));
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
        settle();
        // 200 stays in the chat only after No; the bot stays after both answers.
        EXPECT_EQ(app().contacts().isInChat("200"), answer == QMessageBox::No);
        EXPECT_TRUE(app().contacts().isInChat("100"));
    }
    EXPECT_EQ(ui().memberNicks(), QStringList{"Bot"});
}

TEST_F(MainWindowTest, HistoryViewShowsTheFileFromItsFirstCompleteLine) {
    std::string history;
    // Lines of the form "line N\r\n" are added until there are at least 20000 bytes, and the text
    // is then cut to exactly 20000.
    for (int i = 0; history.size() < 20000; ++i)
        history += "line " + std::to_string(i) + "\r\n";
    history.resize(20000);
    m_dir.write("ChatHist.txt", history);
    start();
    ui().item("chatHistoryItem")->trigger();
    settle();
    auto* viewer = m_window->findChild<TextViewer*>("textViewer");
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("История чата"));
    // The viewer is expected to show the last 10239 bytes, starting at offset 9761. That slice may
    // begin mid-line, so everything up to and including its first "\n" is dropped.
    std::string tail = history.substr(20000 - 10239);
    tail.erase(0, tail.find('\n') + 1);
    EXPECT_EQ(viewer->text(), screenText(tail));
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());

    // The program's history: the whole file; none, nothing happens.
    ui().item("programHistoryItem")->trigger();
    settle();
    EXPECT_FALSE(viewer->isVisible());
    // The file is written after start-up and is picked up on the next trigger; it is stored as
    // cp1251 with CR LF.
    m_dir.write("history.txt", cp1251::fromUtf8("0.1 - первая версия\r\n"));
    ui().item("programHistoryItem")->trigger();
    settle();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("История программы"));
    // The CR LF ending shows as a single "\n".
    EXPECT_EQ(viewer->text(), QStringLiteral("0.1 - первая версия\n"));
}

TEST_F(MainWindowTest, OwnAccountDialogMovesTheBotToTheNewUinAndCancelRestoresTheTexts) {
    m_dir.write("AccList.ini", "[User]\r\nUIN=111\r\nName=Bot\r\n");
    start();
    (void)app().contacts().add("111", "Bot");
    ASSERT_TRUE(app().contacts().setInChatByUin("111", true));

    ui().item("ownAccountItem")->trigger();
    auto* dialog = m_window->findChild<QDialog*>("ownAccountDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* uin = dialog->findChild<QLineEdit*>("uinField");
    auto* password = dialog->findChild<QLineEdit*>("passwordField");
    auto* nick = dialog->findChild<QLineEdit*>("nickField");
    EXPECT_EQ(uin->text(), "111");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    uin->setText("222");
    nick->setText("Bot2");                // the old account keeps its nick, which the new one cannot share
    QTest::keyClick(uin, Qt::Key_Return); // Enter acts as OK
    settle();
    EXPECT_FALSE(dialog->isVisible());
    // Accepting moves the chat seat from 111 to 222 and saves 222 under [User].
    EXPECT_FALSE(app().contacts().isInChat("111"));
    EXPECT_TRUE(app().contacts().isInChat("222"));
    IniFile stored;
    ASSERT_TRUE(stored.loadFile(m_dir.file("AccList.ini")));
    EXPECT_EQ(stored.value("User", "UIN"), "222");

    // On the reopened dialog all three fields are edited and then discarded with Escape.
    ui().item("ownAccountItem")->trigger();
    uin->setText("333");
    password->setText("pw");
    nick->setText("Other");
    QTest::keyClick(nick, Qt::Key_Escape); // Escape acts as Отмена
    EXPECT_FALSE(dialog->isVisible());
    // Escape restores what this opening found: UIN 222 and nick Bot2 from the last OK, and the
    // password as empty.
    EXPECT_EQ(uin->text(), "222");
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(nick->text(), "Bot2");
}

TEST_F(MainWindowTest, ConnectButtonFollowsTheSessionAndARefusalOpensTheAccountDialog) {
    start();
    QPushButton* connectButton = ui().button("connectButton");
    // "ICQ" means no session and "STOP" means a session is up.
    EXPECT_EQ(connectButton->text(), "ICQ");
    QTest::mouseClick(connectButton, Qt::LeftButton);
    settle();
    // No account yet: the warning, then the account dialog; its OK connects.
    QMessageBox* warning = test::visibleBox(QStringLiteral("Введите UIN и пароль."));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("Подключение невозможно"));
    EXPECT_EQ(warning->icon(), QMessageBox::Warning);
    // Once the warning is accepted, the account dialog is open, and its OK both saves the account
    // and retries the connect.
    warning->accept();
    auto* dialog = m_window->findChild<QDialog*>("ownAccountDialog");
    ASSERT_TRUE(dialog->isVisible());
    dialog->findChild<QLineEdit*>("uinField")->setText("100");
    dialog->findChild<QLineEdit*>("passwordField")->setText("secret");
    dialog->findChild<QLineEdit*>("nickField")->setText("Bot");
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(m_connection->host().empty()) << "the refused connect ran again";
    EXPECT_EQ(connectButton->text(), "STOP");
    // The title shows the nick and the UIN of the signed-on account.
    EXPECT_EQ(m_window->windowTitle(), "Velmora - Bot (100)");

    // The same button now stops the session and closes the connection.
    QTest::mouseClick(connectButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(connectButton->text(), "ICQ");
    EXPECT_FALSE(m_connection->isOpen());
    // The Connect and Stop menu items drive the button text just as the button does, and stopping
    // logs "Клиент отключен.".
    ui().item("connectItem")->trigger();
    settle();
    EXPECT_EQ(connectButton->text(), "STOP");
    ui().item("stopItem")->trigger();
    settle();
    EXPECT_EQ(connectButton->text(), "ICQ");
    EXPECT_TRUE(ui().logLines().contains(QStringLiteral("Клиент отключен.")));
}

TEST_F(MainWindowTest, ColoursAndOnlineStateFollowTheConsole) {
    start();
    const auto textColour = [](QWidget* widget) { return widget->palette().color(QPalette::Text); };
    EXPECT_EQ(ui().log()->palette().color(QPalette::Base), scheme::kBackground);
    EXPECT_EQ(ui().input()->palette().color(QPalette::Base), scheme::kBackground);
    // These are the offline colours: dark red log text and grey member text.
    EXPECT_EQ(textColour(ui().log()), QColor(128, 0, 0));
    EXPECT_EQ(textColour(ui().members()), QColor(192, 192, 192));

    // The online scheme recolours the log text, the member text and the member background.
    app().console().setConsoleScheme(true);
    app().console().setTrayOnline(true);
    settle();
    EXPECT_EQ(textColour(ui().log()), QColor(166, 202, 240));
    EXPECT_EQ(textColour(ui().members()), QColor(0, 255, 0));
    EXPECT_EQ(ui().members()->palette().color(QPalette::Base), QColor(117, 117, 117));
    // Without a tray, the online state shows in the status-line label, and it follows
    // setTrayOnline both ways.
    if (!m_window->hasTray()) {
        // No tray on this desktop: the state shows in the status line instead.
        EXPECT_EQ(m_window->findChild<QLabel*>("onlineLabel")->text(), QStringLiteral("В сети"));
        app().console().setTrayOnline(false);
        settle();
        EXPECT_EQ(m_window->findChild<QLabel*>("onlineLabel")->text(), QStringLiteral("Не в сети"));
    }
}

TEST_F(MainWindowTest, ScrollBarsStayOnFromTheNinthLineAndTheSixteenthNick) {
    start();
    settle();
    // Start-up may have written lines of its own (the built-in password warning).
    for (auto lines = ui().logLines().size(); lines < 8; ++lines)
        app().console().writeConsole("line", false);
    settle();
    ASSERT_EQ(ui().logLines().size(), 8);
    // With 8 lines the bar appears as needed; the ninth line keeps it on.
    EXPECT_EQ(ui().log()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    app().console().writeConsole("ninth", false);
    settle();
    EXPECT_EQ(ui().log()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Members join one at a time; the panel's bar stays as needed for 1 to 15 nicks and is kept on
    // from the 16th.
    for (int i = 0; i < 16; ++i) {
        const std::string uin = std::to_string(1000 + i);
        ASSERT_EQ(app().contacts().add(uin, "n" + uin), AddResult::Added);
        ASSERT_TRUE(app().contacts().setInChatByUin(uin, true));
        app().console().refreshMemberPanel();
        settle();
        EXPECT_EQ(ui().members()->verticalScrollBarPolicy(),
                  i + 1 >= 16 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
            << i + 1 << " nicks";
    }
}

TEST_F(MainWindowTest, ButtonsStayInOneRowAtTheBottomRightDownToTheMinimumSize) {
    start();
    // Resized to its minimum, the window measures 582 by 406.
    m_window->resize(m_window->minimumSize());
    settle();
    EXPECT_EQ(m_window->size(), QSize(582, 406));
    QPushButton* mode = ui().button("modeButton");
    QPushButton* send = ui().button("sendButton");
    QPushButton* connectButton = ui().button("connectButton");
    const auto inWindow = [this](QWidget* w) { return w->mapTo(m_window.get(), QPoint(0, 0)); };
    // All three buttons share one top edge, so they form one row.
    EXPECT_EQ(inWindow(mode).y(), inWindow(send).y());
    EXPECT_EQ(inWindow(send).y(), inWindow(connectButton).y());
    // Each button's right edge is at or before the next one's left edge, giving the order mode,
    // send, connect with no overlap.
    EXPECT_LT(inWindow(mode).x() + mode->width(), inWindow(send).x() + 1);
    EXPECT_LT(inWindow(send).x() + send->width(), inWindow(connectButton).x() + 1);
    const QRect area = m_window->centralWidget()->geometry();
    // The connect button sits within 12 pixels of the central area's right edge and within 14 of
    // its bottom edge.
    EXPECT_LE(area.right() - (inWindow(connectButton).x() + connectButton->width()), 12);
    EXPECT_LE(area.bottom() - (inWindow(connectButton).y() + connectButton->height()), 14);
    // At the minimum size, the log, the member list and the input box each keep more than 20
    // pixels of height.
    for (QWidget* w : {static_cast<QWidget*>(ui().log()), static_cast<QWidget*>(ui().members()),
                       static_cast<QWidget*>(ui().input())})
        EXPECT_GT(w->height(), 20);
}

TEST_F(MainWindowTest, AFileThatCannotBeWrittenIsReportedAndTheProgramEndsOnceTheBoxIsRead) {
    start();
    std::filesystem::create_directory(m_dir.file("options.dat.tmp")); // options.dat cannot be replaced
    QSignalSpy finished(m_window.get(), &MainWindow::finished);
    m_window->close();
    settle();
    // Files after the failed one are still written, so one failure does not stop the shut-down.
    EXPECT_TRUE(m_dir.exists("banfile.txt")) << "the shut-down went on";
    EXPECT_TRUE(m_dir.exists("Commands.ini"));
    QMessageBox* error = nullptr;
    // The error box is found among the top-level widgets by its "Ошибка" caption.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->windowTitle() == QStringLiteral("Ошибка")) error = box;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    // finished is held back until the operator has read and closed the box.
    EXPECT_EQ(finished.count(), 0) << "the program waits for the box";
    error->accept();
    settle();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(MainWindowTest, StartUpShowsTheStoredSettingsAndPlace) {
    Settings settings;
    settings.sendOnEnter = true;
    settings.botEnabled = true;
    WindowGeometry geometry;
    geometry.left = 30;
    geometry.top = 40;
    geometry.width = 640;
    geometry.height = 450;
    test::FakeConsole console;
    // The settings are written to disk before start(), so start-up reads them.
    ASSERT_TRUE(saveSettings(m_dir.path(), settings, "", 10, geometry, console));
    start();
    // The window is hidden and shown again through showAtStartUp, the call whose placement and
    // controls the checks read.
    m_window->hide();
    m_window->showAtStartUp();
    settle();
    EXPECT_EQ(ui().button("modeButton")->text(), "V");
    EXPECT_TRUE(ui().item("sendOnEnterItem")->isChecked());
    EXPECT_TRUE(ui().item("botItem")->isChecked());
    // The stored place and size are applied: 30,40 and 640 by 450.
    EXPECT_EQ(m_window->pos(), QPoint(30, 40));
    EXPECT_EQ(m_window->size(), QSize(640, 450));

    // The bot item flips the setting and shows the new value.
    ui().item("botItem")->trigger();
    EXPECT_FALSE(ui().item("botItem")->isChecked());
    EXPECT_FALSE(app().settings().snapshot().botEnabled);
}

TEST_F(MainWindowTest, MinimisedAtStartWhenTheSettingsSaySo) {
    Settings settings;
    settings.minimizeToTrayOnStart = true;
    test::FakeConsole console;
    ASSERT_TRUE(saveSettings(m_dir.path(), settings, "", 10, WindowGeometry{}, console));
    start();
    m_window->hide();
    m_window->showAtStartUp();
    settle();
    // Into the tray where there is one; without one the window stays reachable in the task bar.
    if (m_window->hasTray()) {
        EXPECT_FALSE(m_window->isVisible());
    } else {
        EXPECT_TRUE(m_window->isMinimized());
        EXPECT_TRUE(m_window->isVisible());
    }
}

} // namespace
} // namespace velmora
