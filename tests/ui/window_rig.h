// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/core_host.h"
#include "app/ui/main_window.h"
#include "app/ui/window_bridge.h"
#include "support/fake_connection.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "tools/desktop_rig/event_wait.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace velmora::test {

/// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return runEventsUntil(done, timeout);
}

/// The main window's controls by the names a test looks them up with.
struct WindowControls {
    explicit WindowControls(MainWindow& shown) : window(shown) {}

    template <typename T> T* find(const char* name) const {
        T* widget = window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPlainTextEdit* log() const { return find<QPlainTextEdit>("messageLog"); }
    QListWidget* members() const { return find<QListWidget>("memberPanel"); }
    QPlainTextEdit* input() const { return find<QPlainTextEdit>("inputBox"); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QAction* item(const char* name) const { return find<QAction>(name); }
    /// The log's lines.
    QStringList logLines() const { return log()->toPlainText().split('\n', Qt::SkipEmptyParts); }
    QStringList memberNicks() const {
        QStringList nicks;
        for (int row = 0; row < members()->count(); ++row)
            nicks.push_back(members()->item(row)->text());
        return nicks;
    }

    MainWindow& window;
};

/// The main window on fakes, everything on the test's thread: the core runs in
/// `Threading::CallerThread` mode on a FakeConnection, a ManualClock at 09:05:07 and five
/// FakeTimers, so what a click hands to the core has run, and its answer is shown, once `settle`
/// returns.
class FakeDesktopTest : public ::testing::Test {
  protected:
    /// Starts the program in `m_dir` (write its files first) and shows the main window.
    void start() {
        m_core = std::make_unique<CoreHost>(
            m_dir.path(), m_bridge, m_bridge,
            [this] {
                CorePlatform platform;
                auto clock = std::make_unique<ManualClock>(1000);
                clock->setLocalTime({9, 5, 7});
                auto connection = std::make_unique<FakeConnection>();
                m_connection = connection.get();
                platform.clock = std::move(clock);
                platform.connection = std::move(connection);
                for (std::size_t i = 0; i < platform.timers.size(); ++i) {
                    auto timer = std::make_unique<FakeTimer>();
                    m_timers[i] = timer.get();
                    platform.timers[i] = std::move(timer);
                }
                return platform;
            },
            CoreHost::Threading::CallerThread);
        m_window = std::make_unique<MainWindow>(*m_core, m_bridge);
        m_controls = std::make_unique<WindowControls>(*m_window);
        m_window->show();
        settle();
    }
    void TearDown() override {
        // A box a failed check left open is closed with its window, never left waiting.
        m_window.reset();
        m_core.reset();
    }

    /// Runs what the clicks posted: core tasks, then the bridge's calls they caused.
    static void settle() {
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }
    Application& app() { return m_core->application(); }
    const WindowControls& ui() const { return *m_controls; }
    /// Timer1 to Timer5 by number.
    FakeTimer& timer(std::size_t number) { return *m_timers.at(number - 1); }

    TempDir m_dir;
    WindowBridge m_bridge;
    FakeConnection* m_connection = nullptr;
    std::array<FakeTimer*, 5> m_timers{}; ///< Timer1 to Timer5
    std::unique_ptr<CoreHost> m_core;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowControls> m_controls;
};

/// The message box on screen with `text`, if any.
inline QMessageBox* visibleBox(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->text() == text) return box;
    }
    return nullptr;
}

} // namespace velmora::test
