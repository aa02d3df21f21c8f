// SPDX-License-Identifier: GPL-3.0-or-later
// velmora: the chat bot with the operator's window. The program below the windows runs on a
// thread of its own; SIGTERM and SIGINT close the window, which runs the orderly shut-down.
#include "app/headless/stop_signal_notifier.h"
#include "app/ui/core_host.h"
#include "app/ui/main_window.h"
#include "app/ui/window_bridge.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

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
    if (!displayAvailable()) {
        std::fprintf(stderr, "velmora: нет графического дисплея (DISPLAY не задан); "
                             "для работы без окна запустите velmora-bot\n");
        return 2;
    }
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationVersion(VELMORA_VERSION);
    // The main window may hide in the tray; the program ends when its shut-down is done.
    QApplication::setQuitOnLastWindowClosed(false);

    WindowBridge bridge;
    CoreHost core(std::filesystem::current_path(), bridge, bridge, qtCorePlatform, CoreHost::Threading::OwnThread);
    MainWindow window(core, bridge);
    QObject::connect(&window, &MainWindow::finished, &qtApp, &QApplication::quit);
    StopSignalNotifier stop([&window] { window.closeForStopSignal(); });
    window.showAtStartUp();
    return QApplication::exec();
}
