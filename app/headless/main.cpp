// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bot: the chat bot without windows. Console lines go to standard output, lines
// read from standard input go into the chat as the operator's, SIGTERM and SIGINT run the
// orderly shut-down.
#include "app/application.h"
#include "app/data_dir.h"
#include "app/headless/headless_window.h"
#include "app/headless/stdin_line_reader.h"
#include "app/headless/stdout_console_view.h"
#include "app/headless/stop_signal_notifier.h"
#include "app/program_options.h"
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"
#include "app/qt_platform/text_codec.h"
#include "common/cp1251.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* kHelp =
    "usage: velmora-bot [--data-dir DIR]\n"
    "Runs the chat bot without windows in DIR (default: the current directory), which holds\n"
    "the account and the chat's files (see velmora-account). The console goes to standard\n"
    "output, lines on standard input go into the chat; SIGTERM or SIGINT stop it in order.\n"
    "\n"
    "  --data-dir DIR  the bot's data folder\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "exit status: 0 stopped in order, 2 account data missing or refused by the server,\n"
    "3 the data folder is missing, not a folder or not writable, 64 wrong command line\n";

} // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    // No value options of its own are passed, so any option other than the common ones lands in
    // options and is refused below.
    const ProgramOptions options = parseProgramOptions(argc, argv);
    if (!options.error.empty() || !options.options.empty() || !options.operands.empty()) {
        // The parse error wins over an unknown option, and that over an operand: `velmora-bot
        // --foo bar` reports "unknown option --foo", since bar only becomes an operand after the
        // option.
        const std::string problem = !options.error.empty() ? options.error
                                    : !options.options.empty()
                                        ? "unknown option " + options.options.front()
                                        : "unexpected argument " + options.operands.front();
        std::fprintf(stderr, "velmora-bot: %s (see --help)\n", problem.c_str());
        return exit_status::kUsage;
    }
    // --help is checked first, so with both --help and --version only the help is printed.
    if (options.help) {
        std::fputs(kHelp, stdout);
        return exit_status::kDone;
    }
    if (options.version) {
        std::printf("%s\n", versionLine("velmora-bot").c_str());
        return exit_status::kDone;
    }
    // The folder is checked before the Qt application exists, so a bad folder ends the run with
    // status 3 before anything is set up.
    const DataDirCheck dataDir = checkDataDir(options.dataDir);
    if (!dataDir.usable()) {
        std::fprintf(stderr, "velmora-bot: data folder %s %s\n", dataDir.folder.string().c_str(),
                     dataDir.problem.c_str());
        return exit_status::kDataFolder;
    }

    // The Qt application must exist before the timers, the connection and the socket notifiers
    // made below.
    QCoreApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("Velmora");

    QtClock clock;
    QtConnection connection;
    QtTimer dispatcherTimer, senderTimer, startupTimer, keepAliveTimer, timeoutTimer;
    StdoutConsoleView view(clock);
    int exitStatus = exit_status::kDone;
    // A refused connect cannot be mended without a person filling in the account files.
    HeadlessWindow window([&exitStatus] {
        exitStatus = exit_status::kAccountData;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    });

    Application app(dataDir.folder,
                    ApplicationPlatform{connection, clock, dispatcherTimer, senderTimer, startupTimer,
                                        keepAliveTimer, timeoutTimer, view, window});
    // Also where a service manager's log shows it, apart from the console lines.
    if (const auto warning = app.builtInPasswordWarning())
        std::fprintf(stderr, "%s\n", cp1251ToUtf8(*warning).c_str());

    // An empty UIN or password ends the run with status 2 before any connect is scheduled and
    // without entering the event loop.
    if (app.ownAccount().uin().empty() || app.ownAccount().password().empty()) {
        std::fprintf(stderr, "%s\n%s\n", cp1251ToUtf8(cp1251::fromUtf8("Введите UIN и пароль.")).c_str(),
                     accountHint().c_str());
        return exit_status::kAccountData;
    }
    // This only schedules the connect; it happens once exec below runs the event loop.
    app.connectShortlyAfterStartUp();

    // SIGTERM and SIGINT only quit the loop; shutDown below then runs while stop and input are
    // still alive, and exitStatus stays 0.
    StopSignalNotifier stop([] { QCoreApplication::quit(); });
    // The end of standard input changes nothing: the bot runs on until it is stopped.
    StdinLineReader input([&app](const std::string& line) { app.sendOperatorLine(utf8ToCp1251(line)); },
                          [] {});

    // Returns when a stop signal or a refused connect quits the loop.
    QCoreApplication::exec();
    app.shutDown();
    return exitStatus;
}
