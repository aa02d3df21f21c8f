// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-window-tour OUTPUT_FOLDER: shows the desktop program's windows on the display it is
// given (an X server) in the states worth seeing, and saves a picture of the whole screen for
// each, tray included. The program runs in-process against a local OSCAR server on 127.0.0.1
// with three scripted members, in a fresh working folder. Exits 1 when a window does not
// appear or a picture cannot be saved.
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/text_codec.h"
#include "app/ui/core_host.h"
#include "app/ui/main_window.h"
#include "app/ui/window_bridge.h"
#include "common/cp1251.h"
#include "tools/desktop_rig/bot_folder.h"
#include "tools/desktop_rig/event_wait.h"
#include "tools/oscar_server/oscar_server.h"
#include "tools/scripted_user/scripted_user.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The program's own account: it is added to the server, written into the working folder, and every
// member sends its "/in" command and chat lines to this UIN.
constexpr const char* kBotUin = "100001";
constexpr auto kSignOnWait = 60s;
constexpr auto kChatWait = 60s;
/// Long enough for the window system to map and paint a window that was just shown.
constexpr auto kPaintPause = 400ms;

// One scripted member; `lines` are said one per round, so a member with fewer lines sits out the
// later rounds.
struct Member {
    const char* uin;
    const char* password;
    const char* nick;
    std::vector<const char*> lines; ///< UTF-8
};

// The order matters: `chat` pairs `m_users[i]` with `kMembers[i]` by index.
const std::vector<Member> kMembers = {
    {"100002", "alicepw", "Alice", {"Всем привет!", "Кто сегодня идет на концерт?"}},
    {"100003", "bobpw", "Bob", {"Привет, Alice", "Я иду, билеты уже есть"}},
    {"100004", "carolpw", "Carol", {"Добрый вечер"}},
};

// Waits `length` by polling the clock through `runEventsUntil`; the limit is one second longer
// than `length`, so the clock test, not the limit, ends the wait.
void pause(std::chrono::milliseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    (void)runEventsUntil([until] { return std::chrono::steady_clock::now() >= until; }, length + 1s);
}

class Tour {
  public:
    explicit Tour(QString output) : m_output(std::move(output)) {}

    // Returns 0 when every picture is saved and 1 at the first failure; each step depends on the
    // one before, so the first failure stops the tour.
    int run() {
        AccountBook accounts;
        accounts.add(*parseAccountSpec(std::string(kBotUin) + ":botpass:Bot"));
        for (const Member& member : kMembers)
            accounts.add(
                *parseAccountSpec(std::string(member.uin) + ":" + member.password + ":" + member.nick));
        OscarServer server(std::move(accounts), m_serverClock);
        // An empty result means the server is listening; any text is the reason it is not.
        if (const auto problem = server.listen({})) return fail("the server cannot listen: " + *problem);
        // The folder is written only after `listen`, because the bot's settings need the login
        // port the server got.
        if (!prepareFolder(server.loginPort())) return fail("the working folder cannot be written");

        WindowBridge bridge;
        CoreHost core(m_folder.path().toStdString(), bridge, bridge, qtCorePlatform,
                      CoreHost::Threading::OwnThread);
        MainWindow window(core, bridge);
        window.showAtStartUp();
        pause(kPaintPause);
        // Taken before "connectItem" is triggered, so the window is still offline.
        if (!save("main-window-offline")) return 1;

        window.findChild<QAction*>("botItem")->trigger();
        window.findChild<QAction*>("connectItem")->trigger();
        const auto* log = window.findChild<QPlainTextEdit*>("messageLog");
        // The welcome line in the log is the sign that the program has signed on.
        if (!runEventsUntil(
                [log] {
                    return log->toPlainText().contains(QStringLiteral("Добро пожаловать в ICQ чат!!!"));
                },
                kSignOnWait))
            return fail("the program did not sign on");
        if (!chat(server.loginPort(), window)) return fail("the members did not get into the chat");
        auto* input = window.findChild<QPlainTextEdit*>("inputBox");
        // The text is only typed, not sent, so the picture shows a filled input box.
        input->setPlainText(QStringLiteral("Добро пожаловать, пишите!"));
        pause(kPaintPause);
        if (!save("main-window-online")) return 1;

        // Each dialog is hidden again by `saveWindow` after its picture, so the next picture shows
        // only the next dialog.
        window.findChild<QAction*>("ownAccountItem")->trigger();
        if (!saveWindow(window, "ownAccountDialog", "own-account-dialog")) return 1;
        window.findChild<QAction*>("chatListItem")->trigger();
        if (!saveWindow(window, "chatListDialog", "chat-list-dialog")) return 1;
        window.findChild<QAction*>("banItem")->trigger();
        if (!saveWindow(window, "banDialog", "ban-dialog")) return 1;
        if (!saveSettingsPages(window)) return 1;

        // "Отправить ЛС" with no window open yet: the picker, whose chosen row opens the window.
        window.findChild<QAction*>("privateMessageItem")->trigger();
        auto* picker = window.findChild<QWidget*>("contactPicker");
        if (!runEventsUntil([picker] { return picker && picker->isVisible(); }, kChatWait))
            return fail("the contact picker did not appear");
        pause(kPaintPause);
        if (!save("contact-picker")) return 1;
        auto* grid = window.findChild<QTableWidget*>("contactGrid");
        // Row 2, column 0 of the grid is taken to be Bob; the key event below acts on this current
        // cell.
        grid->setCurrentCell(2, 0); // Bob
        // A space key press on the grid opens the chosen row, which should bring up the
        // private-message window.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(grid, &space);
        auto* message = window.findChild<QWidget*>("privateMessageWindow");
        if (!runEventsUntil([message] { return message && message->isVisible(); }, kChatWait))
            return fail("the private-message window did not appear");
        message->findChild<QPlainTextEdit*>("messageInput")
            ->setPlainText(QStringLiteral("Привет! Как дела?"));
        pause(kPaintPause);
        if (!save("private-message-window")) return 1;
        // Because quitting on the last closed window is off in `main`, closing here does not end
        // the application before `run` returns.
        window.close();
        return 0;
    }

  private:
    bool prepareFolder(std::uint16_t loginPort) {
        // A temporary folder that could not be created leaves nothing to write the bot folder
        // into.
        if (!m_folder.isValid()) return false;
        return writeBotFolder(m_folder.path().toStdString(), {.uin = kBotUin,
                                                              .password = "botpass",
                                                              .nick = "Bot",
                                                              .loginPort = loginPort,
                                                              .settings = {},
                                                              .windowLeft = 24,
                                                              .windowTop = 24});
    }

    /// The members sign on, join and say their lines; true once the panel lists them all and the
    /// log holds their last lines.
    bool chat(std::uint16_t loginPort, MainWindow& window) {
        // Members sign on one after another; each `login` waits up to 20 s, and a member that
        // fails ends the whole chat with false.
        for (const Member& member : kMembers) {
            auto user = std::make_unique<ScriptedUser>(member.uin, member.password);
            if (user->login("127.0.0.1", loginPort, 20s).status != LoginStatus::SignedOn) return false;
            // Asks the bot to let the member in under its nick; the nicks are plain ASCII, so no
            // conversion is needed.
            user->sendMessage(kBotUin, "/in " + std::string(member.nick));
            m_users.push_back(std::move(user));
        }
        const auto* members = window.findChild<QListWidget*>("memberPanel");
        // Waits until the panel has one more entry than there are members, 4 with the three
        // members here.
        if (!runEventsUntil([members] { return members->count() == static_cast<int>(kMembers.size()) + 1; },
                            kChatWait))
            return false;
        // Two rounds, because no member has more than two lines: round 0 sends three lines, and
        // round 1 sends only Alice's and Bob's, as Carol has one.
        for (std::size_t round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < kMembers.size(); ++i) {
                if (round >= kMembers[i].lines.size()) continue;
                // The lines are stored as UTF-8 and converted to Windows-1251, the encoding
                // `sendMessage` uses by default.
                m_users[i]->sendMessage(kBotUin, cp1251::fromUtf8(kMembers[i].lines[round]));
                pause(300ms);
            }
        }
        const auto* log = window.findChild<QPlainTextEdit*>("messageLog");
        // Bob's second line is the last one sent, so once it is in the log, all the earlier lines
        // have been handled.
        return runEventsUntil(
            [log] { return log->toPlainText().contains(QStringLiteral("билеты уже есть")); }, kChatWait);
    }

    /// The settings dialog, one picture per page ("Дополнительно" once per sub-page).
    bool saveSettingsPages(MainWindow& window) {
        window.findChild<QAction*>("settingsItem")->trigger();
        auto* dialog = window.findChild<QWidget*>("settingsDialog");
        if (!runEventsUntil([dialog] { return dialog && dialog->isVisible(); }, kChatWait)) {
            fail("the settings dialog did not appear");
            return false;
        }
        auto* pages = dialog->findChild<QTabWidget*>("settingsPages");
        auto* morePages = dialog->findChild<QTabWidget*>("morePages");
        // Indexed by page; any sub-page gets "-1", "-2", ... appended, such as "settings-more-1".
        const char* names[] = {"settings-general", "settings-administration", "settings-bot", "settings-more",
                               "settings-commands"};
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            // The page that holds the inner tab widget gets one picture per sub-page instead of
            // one for itself.
            if (pages->widget(page)->isAncestorOf(morePages)) {
                for (int sub = 0; sub < morePages->count(); ++sub) {
                    morePages->setCurrentIndex(sub);
                    pause(kPaintPause);
                    if (!save((std::string(names[page]) + "-" + std::to_string(sub + 1)).c_str()))
                        return false;
                }
                continue;
            }
            pause(kPaintPause);
            if (!save(names[page])) return false;
        }
        // Hidden so the dialog does not cover the windows in the next pictures.
        dialog->hide();
        return true;
    }

    /// Waits for the window called `objectName` to show, saves the screen, then hides it again.
    bool saveWindow(MainWindow& window, const char* objectName, const char* picture) {
        auto* shown = window.findChild<QWidget*>(objectName);
        // The lambda checks for null, so a window that does not exist makes the wait time out
        // instead of crashing.
        if (!runEventsUntil([shown] { return shown && shown->isVisible(); }, kChatWait)) {
            fail(std::string(objectName) + " did not appear");
            return false;
        }
        pause(kPaintPause);
        const bool saved = save(picture);
        // The window is hidden even when saving failed, and the result is returned afterwards.
        shown->hide();
        return saved;
    }

    bool save(const char* name) {
        const QString path = QDir(m_output).filePath(QString::fromLatin1(name) + ".png");
        // Grabbing window 0 takes the whole screen, so the tray and every open window are in the
        // picture.
        if (!QApplication::primaryScreen()->grabWindow(0).save(path)) {
            fail("cannot save " + path.toStdString());
            return false;
        }
        std::printf("saved %s\n", path.toLocal8Bit().constData());
        return true;
    }

    // Returns 1 so `run` can pass its result straight on as the exit code.
    int fail(const std::string& why) {
        std::fprintf(stderr, "velmora-window-tour: %s\n", why.c_str());
        return 1;
    }

    QString m_output;
    QTemporaryDir m_folder;
    QtClock m_serverClock;
    // Keeps the members signed on for the pictures taken after `chat`.
    std::vector<std::unique_ptr<ScriptedUser>> m_users;
};

} // namespace
} // namespace velmora

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    // Hiding or closing windows during the tour must not end the application on its own.
    QApplication::setQuitOnLastWindowClosed(false);
    // A wrong argument count exits with 2, kept apart from the tour's failure code 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-window-tour OUTPUT_FOLDER\n");
        return 2;
    }
    return velmora::Tour(QString::fromLocal8Bit(argv[1])).run();
}
