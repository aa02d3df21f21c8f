// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bot: the chat bot without windows. Console lines go to standard output, lines
// read from standard input go into the chat as the operator's, SIGTERM and SIGINT run the
// orderly shut-down.
#include "app/application.h"
#include "app/headless/headless_window.h"
#include "app/headless/stdin_line_reader.h"
#include "app/headless/stdout_console_view.h"
#include "app/headless/stop_signal_notifier.h"
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"
#include "app/qt_platform/text_codec.h"
#include "common/cp1251.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    using namespace velmora;
    QCoreApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("Velmora");

    QtClock clock;
    QtConnection connection;
    QtTimer dispatcherTimer, senderTimer, startupTimer, keepAliveTimer, timeoutTimer;
    StdoutConsoleView view(clock);
    int exitStatus = 0;
    // A refused connect cannot be mended without a person filling in the account files.
    HeadlessWindow window([&exitStatus] {
        exitStatus = 2;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });

    Application app(std::filesystem::current_path(),
                    ApplicationPlatform{connection, clock, dispatcherTimer, senderTimer, startupTimer, keepAliveTimer,
                                        timeoutTimer, view, window});

    if (app.ownAccount().uin().empty() || app.ownAccount().password().empty()) {
        std::fprintf(stderr, "%s\n%s\n", cp1251ToUtf8(cp1251::fromUtf8("Введите UIN и пароль.")).c_str(),
                     accountHint().c_str());
        return 2;
    }
    app.connectShortlyAfterStartUp();

    StopSignalNotifier stop([] { QCoreApplication::quit(); });
    // The end of standard input changes nothing: the bot runs on until it is stopped.
    StdinLineReader input([&app](const std::string& line) { app.sendOperatorLine(utf8ToCp1251(line)); }, [] {});

    QCoreApplication::exec();
    app.shutDown();
    return exitStatus;
}
