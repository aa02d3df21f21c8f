// SPDX-License-Identifier: GPL-3.0-or-later
// The add, delete, authorize, ban and unban windows as the operator uses them: what each
// shows for what was typed, and what it leaves in the fields.
#include "contacts/ini_file.h"
#include "dialog_window_rig.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::DialogWindowTest;

// Six refusals run in one started program. Each one opens its dialog from its menu item, fills
// both fields and clicks the action button. It then expects exactly one message box with the
// case's text, caption and icon, with the dialog still open and its texts untouched.
TEST_F(DialogWindowTest, RefusalsShowTheirBoxAndKeepTheDialogOpenWithItsTexts) {
    // One refusal: the object names of the menu item and the dialog, the two texts typed, and the
    // box that must answer them.
    struct Case {
        const char* item;
        const char* dialog;
        QString uin, nick;
        QString text, caption;
        QMessageBox::Icon icon;
    };
    // Both ban refusals share this caption; they differ only in whether the nick or the UIN names
    // the missing contact.
    const QString notBanned = QStringLiteral("Невозможно забанить контакт");
    const Case cases[] = {
        {"addContactItem", "addContactDialog", "", "", QStringLiteral("Введите UIN"),
         QStringLiteral("Ошибка"), QMessageBox::Critical},
        // The nick is taken before the UIN's letters are looked at.
        {"addContactItem", "addContactDialog", "12a", QStringLiteral("Аня"),
         QStringLiteral("Контакт с таким ником уже есть в списке!"), QStringLiteral("Ошибка"),
         QMessageBox::Critical},
        {"authorizeItem", "authorizeDialog", "", "Zed",
         QStringLiteral("Контакт не найден в списке. Введите другой ник."),
         QStringLiteral("Авторизация невозможна"), QMessageBox::Warning},
        {"authorizeItem", "authorizeDialog", "123456789012", "",
         QStringLiteral("Слишком длинный UIN. Введите другой."), QStringLiteral("Авторизация невозможна"),
         QMessageBox::Warning},
        // One text breaks its line with LF, the other with CR LF: both show as two lines.
        {"banItem", "banDialog", "", QStringLiteral("Вася"),
         QStringLiteral("Контакт Вася не найден в списке.\nУкажите UIN и ник, чтобы добавить."), notBanned,
         QMessageBox::Critical},
        {"banItem", "banDialog", "555", "",
         QStringLiteral("Контакт 555 не найден в списке.\nУкажите UIN и ник, чтобы добавить."), notBanned,
         QMessageBox::Critical},
    };
    // Ann (200) is the only stored contact, so "Аня" collides in the second case, while "Zed",
    // "Вася" and 555 are all unlisted.
    storeContacts({"200=Аня"});
    start();
    // Read after start(), so the closing comparison catches only writes made by the refusals, not
    // by start-up.
    const std::string storedBefore = m_dir.read("AccList.ini");
    for (const Case& c : cases) {
        // Each failure is labelled with the expected box text, which tells the six cases apart.
        SCOPED_TRACE(c.text.toStdString());
        ui().item(c.item)->trigger();
        QDialog* shown = dialog(c.dialog);
        // An ASSERT returns from the whole test body, so a dialog that did not open ends the run
        // instead of clicking into a hidden window.
        ASSERT_TRUE(shown->isVisible());
        fill(shown, c.uin, c.nick);
        QTest::mouseClick(button(shown, "actionButton"), Qt::LeftButton);
        settle();
        const auto boxes = test::visibleBoxes();
        // Exactly one box: a box left over from the previous case would make two and fail here.
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0]->text(), c.text);
        EXPECT_EQ(boxes[0]->windowTitle(), c.caption);
        EXPECT_EQ(boxes[0]->icon(), c.icon);
        EXPECT_TRUE(shown->isVisible());
        // The fields keep what was typed, e.g. "12a" and "Аня" in the second case, so the operator
        // can correct them in place.
        EXPECT_EQ(texts(shown), (QStringList{c.uin, c.nick}));
        // The box is closed with its OK button and must be gone before the next case, whose count
        // of one depends on it.
        QTest::mouseClick(boxes[0]->button(QMessageBox::Ok), Qt::LeftButton);
        settle();
        EXPECT_TRUE(test::visibleBoxes().empty());
        // A refused dialog stays open, so it is hidden by hand; the next case's trigger shows it
        // again.
        shown->hide();
    }
    // After all six refusals, the list still holds only Ann and the stored file is byte for byte
    // the same.
    EXPECT_EQ(contactPairs(), std::vector<std::string>{"200=Аня"});
    EXPECT_EQ(m_dir.read("AccList.ini"), storedBefore);
}

// Enter in the nick field acts as the add button. UIN 123 is already listed as Robert, so the add
// renames that entry to Bob instead of adding a second one.
TEST_F(DialogWindowTest, AddRenamesAListedUinOnEnterAndCancelRestoresTheTextsOfTheOpening) {
    storeContacts({"123=Robert"});
    start();
    ui().item("addContactItem")->trigger();
    QDialog* add = dialog("addContactDialog");
    EXPECT_EQ(add->windowTitle(), QStringLiteral("Новый контакт"));
    fill(add, "123", "Bob");
    QTest::keyClick(field(add, "nickField"), Qt::Key_Return);
    settle();
    EXPECT_FALSE(add->isVisible());
    EXPECT_TRUE(test::visibleBoxes().empty());
    EXPECT_EQ(contactPairs(), std::vector<std::string>{"123=Bob"});
    // The file is read back from disk to prove the rename was saved and not only held in the
    // in-memory list.
    IniFile stored;
    ASSERT_TRUE(stored.loadFile(m_dir.file("AccList.ini")));
    // Name0 is the key for the first entry's nick, the same layout storeContacts writes.
    EXPECT_EQ(stored.value("Accounts", "Name0"), "Bob");

    // The texts stay between openings; "Отмена" and Escape bring back what the opening found.
    for (const bool byEscape : {false, true}) {
        // The first pass cancels with the Отмена button and the second with Escape in the UIN
        // field; both reopen the same dialog object.
        ui().item("addContactItem")->trigger();
        // The texts of the accepted add are still there when the dialog opens again.
        EXPECT_EQ(texts(add), (QStringList{"123", "Bob"}));
        fill(add, "999", "Zed");
        if (byEscape) {
            QTest::keyClick(field(add, "uinField"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(button(add, "cancelButton"), Qt::LeftButton);
        }
        settle();
        EXPECT_FALSE(add->isVisible());
        // Either way the edits 999 and Zed are dropped and the opening's texts return; the
        // streamed word names the pass that failed.
        EXPECT_EQ(texts(add), (QStringList{"123", "Bob"})) << (byEscape ? "Escape" : "Отмена");
    }
    // Neither cancel added 999, and Bob is still the only entry.
    EXPECT_EQ(contactPairs(), std::vector<std::string>{"123=Bob"});
}

// The delete dialog answers only its button: Return and Escape in the nick field leave it open and
// the list whole.
TEST_F(DialogWindowTest, DeleteByNickIgnoresEnterAndEscapeAndEmptiesThePanel) {
    storeContacts({"200=Ann", "300=Bob"});
    start();
    // Ann is put into the chat so that the member panel has something for the deletion to take
    // away.
    ASSERT_TRUE(app().contacts().setInChatByUin("200", true));
    app().console().refreshMemberPanel();
    settle();
    // Only Ann is in the chat; Bob is listed but never joined.
    ASSERT_EQ(ui().memberNicks(), QStringList{"Ann"});

    ui().item("deleteContactItem")->trigger();
    QDialog* erase = dialog("deleteContactDialog");
    fill(erase, "", "Ann");
    QTest::keyClick(field(erase, "nickField"), Qt::Key_Return);
    QTest::keyClick(field(erase, "nickField"), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(erase->isVisible()) << "neither key acts here";
    // Both contacts are still listed after the two keys.
    EXPECT_EQ(contactPairs().size(), 2U);

    // The deletion is found by nick alone, since the UIN field was left empty.
    QTest::mouseClick(button(erase, "actionButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(erase->isVisible());
    EXPECT_TRUE(test::visibleBoxes().empty());
    EXPECT_EQ(contactPairs(), std::vector<std::string>{"300=Bob"});
    // No trace of "Ann" remains anywhere in the saved file.
    EXPECT_EQ(m_dir.read("AccList.ini").find("Ann"), std::string::npos);
    // Deleting a chat member also removes her from the member panel.
    EXPECT_TRUE(ui().memberNicks().isEmpty());
}

// With no contacts stored, an 11-digit UIN is accepted, whereas the refusal cases turn down 12
// digits. The log line carries the empty nick as "()".
TEST_F(DialogWindowTest, AuthorizingAnUnlistedElevenDigitUinLogsItWithEmptyParentheses) {
    start();
    ui().item("authorizeItem")->trigger();
    QDialog* authorize = dialog("authorizeDialog");
    EXPECT_EQ(authorize->windowTitle(), QStringLiteral("Авторизация"));
    fill(authorize, "12345678901", "");
    QTest::mouseClick(button(authorize, "actionButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(authorize->isVisible());
    EXPECT_TRUE(test::visibleBoxes().empty());
    EXPECT_TRUE(ui().logLines().contains(QStringLiteral("Произведена авторизация контакта: 12345678901 ()")));
}

TEST_F(DialogWindowTest, BanTakesAMemberOutAndUnbanClosesSilentlyWithoutLettingItBackIn) {
    storeContacts({"200=Ann"});
    start();
    // 200 is put into the chat so the ban can be seen taking it out.
    ASSERT_TRUE(app().contacts().setInChatByUin("200", true));
    ui().item("banItem")->trigger();
    QDialog* ban = dialog("banDialog");
    fill(ban, "200", "");
    QTest::keyClick(field(ban, "uinField"), Qt::Key_Return); // Enter acts as "Забанить"
    settle();
    EXPECT_FALSE(ban->isVisible());
    // The contact stays in the list with its banned flag set; banning does not delete it.
    EXPECT_TRUE(app().contacts().findByUin("200")->flags.banned);
    EXPECT_FALSE(app().contacts().isInChat("200"));
    EXPECT_TRUE(ui().memberNicks().isEmpty());

    ui().item("unbanItem")->trigger();
    QDialog* unban = dialog("unbanDialog");
    // 999 matches no contact, yet the dialog closes with no box, just as it does for the real
    // unban of 200.
    for (const char* uin : {"999", "200"}) { // nobody has 999: no message either
        fill(unban, uin, "");
        QTest::keyClick(field(unban, "uinField"), Qt::Key_Return);
        settle();
        EXPECT_FALSE(unban->isVisible()) << uin;
        EXPECT_TRUE(test::visibleBoxes().empty()) << uin;
        // Return closed the dialog, so it is shown again by hand for the next UIN; fill writes
        // into the same object.
        unban->show();
    }
    // The last pass re-showed the dialog, so it is hidden again before the final checks.
    unban->hide();
    EXPECT_FALSE(app().contacts().findByUin("200")->flags.banned);
    // Unbanning clears the flag but does not put 200 back into the chat.
    EXPECT_FALSE(app().contacts().isInChat("200"));
}

} // namespace
} // namespace velmora
