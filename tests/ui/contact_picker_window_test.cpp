// SPDX-License-Identifier: GPL-3.0-or-later
// The contact picker as the dialogs and menu items open it: what the grid lists in each
// mode and which window a chosen row reaches.
#include "dialog_window_rig.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The picker is a single dialog found by object name, and each accessor looks its child up again
// on every call. A fresh lookup is therefore correct after the picker is reopened.
class PickerWindowTest : public test::DialogWindowTest {
  protected:
    QDialog* picker() const { return dialog("contactPicker"); }
    QTableWidget* grid() const { return picker()->findChild<QTableWidget*>("contactGrid"); }
    QCheckBox* filter() const { return picker()->findChild<QCheckBox*>("onlineOnlyBox"); }
    // Both hint labels must be visible. In these tests they show when a dialog's "..." button
    // opened the picker, and not when a menu item opened it as a plain list.
    bool hintsShown() const {
        return picker()->findChild<QLabel*>("hintTop")->isVisible() &&
               picker()->findChild<QLabel*>("hintBottom")->isVisible();
    }
    /// The grid's rows as "uin=nick"; the empty row reads "=".
    QStringList rows() const {
        // A cell with no item reads as an empty string, so a row without items reads "=". For
        // example, row 0 with items 200 and Ann reads "200=Ann".
        QStringList listed;
        for (int row = 0; row < grid()->rowCount(); ++row) {
            const auto text = [&](int column) {
                return grid()->item(row, column) ? grid()->item(row, column)->text() : "";
            };
            listed.push_back(text(0) + "=" + text(1));
        }
        return listed;
    }
    void doubleClickRow(int row) const {
        // The click lands on the nick column, and doubleClick sends the press, the release and
        // then the double click, in that order.
        test::doubleClick(grid(), grid()->model()->index(row, 1));
        settle();
    }
    /// Opens the dialog from its menu item and its "..." button.
    QDialog* openPickerFrom(const char* item, const char* dialogName) const {
        ui().item(item)->trigger();
        QDialog* opened = dialog(dialogName);
        // The "..." button opens the picker with this dialog waiting for a row.
        QTest::mouseClick(button(opened, "pickButton"), Qt::LeftButton);
        settle();
        return opened;
    }
};

TEST_F(PickerWindowTest, ARowGoesOnlyToTheFirstWaitingWindowAndTheOthersAreDropped) {
    // Bob is stored before Ann; the grid shows them sorted by nick, Ann first.
    storeContacts({"300=Bob", "200=Ann"});
    start();
    QDialog* ban = openPickerFrom("banItem", "banDialog");
    ASSERT_TRUE(picker()->isVisible());
    EXPECT_TRUE(hintsShown());
    // The picker is already open for the ban dialog when the delete dialog's "..." button is
    // pressed.
    QDialog* erase = openPickerFrom("deleteContactItem", "deleteContactDialog");
    EXPECT_EQ(rows(), (QStringList{"200=Ann", "300=Bob"})) << "sorted by nick";

    // Row 1 is 300=Bob. It fills the delete dialog, the last one to open the picker, while the ban
    // dialog's fields stay empty.
    doubleClickRow(1);
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_EQ(texts(erase), (QStringList{"300", "Bob"}));
    EXPECT_EQ(texts(ban), (QStringList{"", ""}));
    // The hints go with the choice, because no dialog is waiting any more.
    EXPECT_FALSE(hintsShown());

    // The ban dialog's wait ended with the choice: the list shows, a double click delivers nothing.
    ui().item("contactListItem")->trigger();
    settle();
    ASSERT_TRUE(picker()->isVisible());
    EXPECT_FALSE(hintsShown());
    doubleClickRow(0);
    EXPECT_TRUE(picker()->isVisible());
    EXPECT_EQ(texts(ban), (QStringList{"", ""}));
    // Escape in the grid closes the picker without delivering a row.
    QTest::keyClick(grid(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker()->isVisible());
}

TEST_F(PickerWindowTest, BannedOnlyModesIgnoreTheTickedFilterAndSpaceDelivers) {
    storeContacts({"200=Ann", "300=Bob", "400=Cy"});
    start();
    // Ann and Cy are online; Bob is offline and banned.
    app().contacts().setOnline("200", true);
    app().contacts().setOnline("400", true);
    ASSERT_TRUE(app().contacts().setBannedByUin("300", true));

    ui().item("contactListItem")->trigger();
    settle();
    EXPECT_EQ(picker()->windowTitle(), QStringLiteral("Список контактов"));
    EXPECT_EQ(grid()->horizontalHeaderItem(0)->text(), "UIN");
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Ник"));
    // The two columns open at fixed widths of 80 and 145 pixels.
    EXPECT_EQ(grid()->columnWidth(0), 80);
    EXPECT_EQ(grid()->columnWidth(1), 145);
    EXPECT_EQ(rows(), (QStringList{"200=Ann", "300=Bob", "400=Cy"}));
    // Ticking the online-only box drops the offline Bob from the list.
    QTest::mouseClick(filter(), Qt::LeftButton);
    settle();
    EXPECT_EQ(rows(), (QStringList{"200=Ann", "400=Cy"}));
    // Return closes the picker, and the ticked filter carries over to the next opening.
    QTest::keyClick(grid(), Qt::Key_Return);
    settle();
    ASSERT_FALSE(picker()->isVisible());
    ASSERT_TRUE(filter()->isChecked());

    QDialog* unban = openPickerFrom("unbanItem", "unbanDialog");
    // The unban dialog is hidden so that the later check proves the chosen row brings it back.
    unban->hide();
    // Only banned Bob is listed, although the ticked filter would drop him as offline; the box is
    // greyed out for this mode.
    EXPECT_EQ(rows(), QStringList{"300=Bob"});
    EXPECT_FALSE(filter()->isEnabled());
    EXPECT_TRUE(hintsShown());
    // Space delivers the current row, just as a double click does.
    QTest::keyClick(grid(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_TRUE(unban->isVisible()) << "the unban dialog comes up with the row";
    EXPECT_EQ(texts(unban), (QStringList{"300", "Bob"}));
    // The filter box is enabled again once the banned-only opening has ended.
    EXPECT_TRUE(filter()->isEnabled());

    // "Список банов": the same listing, delivering nothing; OK closes it.
    ui().item("banListItem")->trigger();
    settle();
    EXPECT_EQ(rows(), QStringList{"300=Bob"});
    EXPECT_FALSE(filter()->isEnabled());
    EXPECT_FALSE(hintsShown());
    doubleClickRow(0);
    EXPECT_TRUE(picker()->isVisible());
    // OK closes the list and re-enables the filter box.
    QTest::mouseClick(button(picker(), "okButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_TRUE(filter()->isEnabled());
}

TEST_F(PickerWindowTest, OwnAccountTakesTheRowAndAnEmptyListKeepsOneEmptyRow) {
    start();
    QDialog* own = openPickerFrom("ownAccountItem", "ownAccountDialog");
    // With no contacts, the grid keeps one row without items, read as "=".
    EXPECT_EQ(rows(), QStringList{"="});
    doubleClickRow(0);
    EXPECT_TRUE(picker()->isVisible()) << "the empty row delivers nothing";
    QTest::keyClick(grid(), Qt::Key_Escape);
    settle();

    // The nick is converted to cp1251 before it is added.
    ASSERT_EQ(app().contacts().add("200", cp1251::fromUtf8("Аня")), AddResult::Added);
    // The own-account dialog stayed open after Escape, so its "..." button opens the picker again,
    // now listing Аня.
    QTest::mouseClick(button(own, "pickButton"), Qt::LeftButton);
    settle();
    doubleClickRow(0);
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_TRUE(own->isVisible());
    EXPECT_EQ(field(own, "uinField")->text(), "200");
    EXPECT_EQ(field(own, "nickField")->text(), QStringLiteral("Аня"));
}

} // namespace
} // namespace velmora
