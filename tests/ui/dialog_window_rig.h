// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/qt_platform/text_codec.h"
#include "common/cp1251.h"
#include "support/fake_connection.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "window_rig.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// The main window and its dialogs on fakes, everything on the test's thread: what a click
/// hands to the core has run, and its answer is shown, once `settle` returns. The local time
/// is 09:05:07.
class DialogWindowTest : public ::testing::Test {
  protected:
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

    static void settle() {
        for (int round = 0; round < 5; ++round) QApplication::processEvents();
    }
    /// AccList.ini with these "UIN=nick" entries under [Accounts] (UTF-8 nicks).
    void storeContacts(const std::vector<std::string>& pairs) {
        std::string text = "[Accounts]\r\ncount=" + std::to_string(pairs.size()) + "\r\n";
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::size_t eq = pairs[i].find('=');
            text += "UIN" + std::to_string(i) + "=" + pairs[i].substr(0, eq) + "\r\nName" + std::to_string(i) + "=" +
                    cp1251::fromUtf8(pairs[i].substr(eq + 1)) + "\r\n";
        }
        m_dir.write("AccList.ini", text);
    }
    /// "uin=nick" of every contact in list order, nicks in UTF-8.
    std::vector<std::string> contactPairs() {
        std::vector<std::string> pairs;
        for (const Contact& c : app().contacts().snapshot()) pairs.push_back(c.uin + "=" + cp1251ToUtf8(c.nick));
        return pairs;
    }

    Application& app() { return m_core->application(); }
    const WindowControls& ui() const { return *m_controls; }
    /// One of the main window's dialogs by its object name.
    QDialog* dialog(const char* name) const { return ui().find<QDialog>(name); }
    static QLineEdit* field(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
    static QPushButton* button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
    static void fill(QWidget* dialog, const QString& uin, const QString& nick) {
        field(dialog, "uinField")->setText(uin);
        field(dialog, "nickField")->setText(nick);
    }
    static QStringList texts(QWidget* dialog) {
        return {field(dialog, "uinField")->text(), field(dialog, "nickField")->text()};
    }
    FakeTimer& timer(std::size_t number) { return *m_timers.at(number - 1); }

    TempDir m_dir;
    WindowBridge m_bridge;
    FakeConnection* m_connection = nullptr;
    std::array<FakeTimer*, 5> m_timers{}; ///< Timer1 to Timer5
    std::unique_ptr<CoreHost> m_core;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowControls> m_controls;
};

/// A double click on a cell as a mouse gives it: the first click's press and release come
/// before the double click.
inline void doubleClick(QAbstractItemView* view, const QModelIndex& index) {
    const QPoint centre = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

/// Every message box on screen.
inline std::vector<QMessageBox*> visibleBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible()) boxes.push_back(box);
    }
    return boxes;
}

} // namespace velmora::test
