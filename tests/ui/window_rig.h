// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/core_host.h"
#include "app/ui/main_window.h"
#include "app/ui/window_bridge.h"
#include "support/temp_dir.h"
#include "tools/desktop_rig/event_wait.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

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

    template <typename T>
    T* find(const char* name) const {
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
        for (int row = 0; row < members()->count(); ++row) nicks.push_back(members()->item(row)->text());
        return nicks;
    }

    MainWindow& window;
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
