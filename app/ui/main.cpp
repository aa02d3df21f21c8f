// SPDX-License-Identifier: GPL-3.0-or-later
// velmora: the chat bot with the operator's window. The program below the windows runs on a
// thread of its own; SIGTERM and SIGINT close the window, which runs the orderly shut-down.
#include "app/data_dir.h"
#include "app/headless/stop_signal_notifier.h"
#include "app/program_options.h"
#include "app/ui/core_host.h"
#include "app/ui/main_window.h"
#include "app/ui/window_bridge.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "usage: velmora [--data-dir DIR] [Qt options]\n"
    "The chat bot with the operator's window, working in DIR (default: the current\n"
    "directory), which holds the account and the chat's files. SIGTERM or SIGINT close it in\n"
    "order, like the window's close button. Without a display use velmora-bot.\n"
    "\n"
    "  --data-dir DIR  the data folder\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "exit status: 0 closed in order, 2 no display, 3 the data folder is missing, not a\n"
    "folder or not writable, 64 wrong command line\n";

/// Whether the window system can be reached. Qt aborts the process when it cannot, so ask first
/// where the answer is known: an X or Wayland session announces itself in the environment.
bool displayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    const ProgramOptions options = parseProgramOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "velmora: %s (see --help)\n", options.error.c_str());
        return exit_status::kUsage;
    }
    if (options.help) {
        std::fputs(kHelp, stdout);
        return exit_status::kDone;
    }
    if (options.version) {
        std::printf("%s\n", versionLine("velmora").c_str());
        return exit_status::kDone;
    }
    if (!displayAvailable()) {
        std::fprintf(stderr, "velmora: нет графического дисплея (DISPLAY не задан); "
                             "для работы без окна запустите velmora-bot\n");
        return exit_status::kNoDisplay;
    }
    const DataDirCheck dataDir = checkDataDir(options.dataDir);
    if (!dataDir.usable()) {
        std::fprintf(stderr, "velmora: data folder %s %s\n", dataDir.folder.string().c_str(),
                     dataDir.problem.c_str());
        return exit_status::kDataFolder;
    }
    // Qt sees the program name and the arguments it may know (-platform NAME, ...), not ours.
    std::vector<std::string> qtArguments{argv[0]};
    qtArguments.insert(qtArguments.end(), options.options.begin(), options.options.end());
    qtArguments.insert(qtArguments.end(), options.operands.begin(), options.operands.end());
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());
    QApplication qtApp(qtArgc, qtArgv.data());
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationVersion(VELMORA_VERSION);
    // The main window may hide in the tray; the program ends when its shut-down is done.
    QApplication::setQuitOnLastWindowClosed(false);

    WindowBridge bridge;
    CoreHost core(dataDir.folder, bridge, bridge, qtCorePlatform, CoreHost::Threading::OwnThread);
    MainWindow window(core, bridge);
    window.setInstalledProgramHistory(
        (QCoreApplication::applicationDirPath() + "/" VELMORA_DATA_FROM_BINARY "/history.txt").toStdString());
    QObject::connect(&window, &MainWindow::finished, &qtApp, &QApplication::quit);
    StopSignalNotifier stop([&window] { window.closeForStopSignal(); });
    window.showAtStartUp();
    return QApplication::exec();
}
