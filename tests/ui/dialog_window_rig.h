// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/qt_platform/text_codec.h"
#include "common/cp1251.h"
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

/// The main window and its dialogs on fakes (FakeDesktopTest), with helpers for the dialogs.
class DialogWindowTest : public FakeDesktopTest {
  protected:
    /// AccList.ini with these "UIN=nick" entries under [Accounts] (UTF-8 nicks).
    void storeContacts(const std::vector<std::string>& pairs) {
        std::string text = "[Accounts]\r\ncount=" + std::to_string(pairs.size()) + "\r\n";
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::size_t eq = pairs[i].find('=');
            text += "UIN" + std::to_string(i) + "=" + pairs[i].substr(0, eq) + "\r\nName" +
                    std::to_string(i) + "=" + cp1251::fromUtf8(pairs[i].substr(eq + 1)) + "\r\n";
        }
        m_dir.write("AccList.ini", text);
    }
    /// "uin=nick" of every contact in list order, nicks in UTF-8.
    std::vector<std::string> contactPairs() {
        std::vector<std::string> pairs;
        for (const Contact& c : app().contacts().snapshot())
            pairs.push_back(c.uin + "=" + cp1251ToUtf8(c.nick));
        return pairs;
    }

    /// One of the main window's dialogs by its object name.
    QDialog* dialog(const char* name) const { return ui().find<QDialog>(name); }
    static QLineEdit* field(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
    static QPushButton* button(QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(name);
    }
    static void fill(QWidget* dialog, const QString& uin, const QString& nick) {
        field(dialog, "uinField")->setText(uin);
        field(dialog, "nickField")->setText(nick);
    }
    static QStringList texts(QWidget* dialog) {
        return {field(dialog, "uinField")->text(), field(dialog, "nickField")->text()};
    }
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
