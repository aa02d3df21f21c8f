// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/command_grid_view.h"
#include "app/ui/settings_dialog.h"
#include "common/cp1251.h"
#include "window_rig.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// Expected QPalette::Base colours of a coloured control: grey while its switch is off, white while
// it is on.
const QColor kGrey(0xEE, 0xEE, 0xEE);
const QColor kWhite(0xFF, 0xFF, 0xFF);
// The grid's columns are id, M, Команда and Описание, so the name is column 2 and the mark is
// column 1.
constexpr int kNameColumn = 2;

/// The main window on fakes with everything on the test's thread, and its settings dialog.
class SettingsDialogTest : public test::FakeDesktopTest {
  protected:
    /// Opens the dialog from its menu item.
    SettingsDialog* open() {
        // gtest's ASSERT macros only work in void functions, so this helper uses EXPECT; the
        // caller gets null if the dialog isn't found.
        ui().item("settingsItem")->trigger();
        auto* dialog = m_window->findChild<SettingsDialog*>("settingsDialog");
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    // The dialog is looked up afresh on each call and then dereferenced directly, so it must have
    // been opened at least once; a missing child records a failure that names it and returns null.
    template <typename T> T* control(const char* name) const {
        T* widget = m_window->findChild<SettingsDialog*>("settingsDialog")->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }
    QCheckBox* box(const char* name) const { return control<QCheckBox>(name); }
    CommandGridView* grid() const { return control<CommandGridView>("commandGrid"); }
    void clickOk() {
        QTest::mouseClick(control<QPushButton>("okButton"), Qt::LeftButton);
        settle();
    }
    // Fake timers by index as these tests use them: 2 paces the sender, 4 is the keep-alive whose
    // interval follows the ping period.
    test::FakeTimer& senderTimer() { return timer(2); }
    test::FakeTimer& keepAliveTimer() { return timer(4); }

    /// The shown message box with `text`, answered with its OK; false when none is shown.
    static bool answerBox(const QString& text, const QString& caption) {
        // Settling after the click lets the dialog's reaction to the answer run before the caller
        // checks anything.
        QMessageBox* box = test::visibleBox(text);
        if (!box) return false;
        EXPECT_EQ(box->windowTitle(), caption);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        settle();
        return true;
    }
    /// Edits a name cell in its editor and ends the editing with `endKey`.
    void editName(int row, const QString& text, Qt::Key endKey = Qt::Key_Return) {
        // The current cell is set before editItem so that currentIndex points at the edited cell;
        // indexWidget then yields its in-place line editor. Return commits the text, Escape
        // abandons it.
        CommandGridView* view = grid();
        view->setCurrentCell(row, kNameColumn);
        view->editItem(view->item(row, kNameColumn));
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, endKey);
        settle();
    }
    /// A double click on a grid cell as a mouse gives it: a click, then the second press.
    void doubleClick(int row, int column) {
        CommandGridView* view = grid();
        const QPoint at = view->visualItemRect(view->item(row, column)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    QString nameCell(int row) const { return grid()->item(row, kNameColumn)->text(); }
    // A marked row shows "V" in the M column; an unmarked row shows an empty string.
    QString markCell(int row) const { return grid()->item(row, 1)->text(); }
};

// The stored settings carry both the slow and the fast speed; opening the dialog checks slow and
// leaves only chatSpeedSlow set in the stored snapshot.
TEST_F(SettingsDialogTest, OpensFilledWithOneSpeedAndTheFieldsAsStored) {
    start();
    app().settings().update([](Settings& s) {
        s.chatSpeedSlow = true;
        s.chatSpeedFast = true;
        s.botInfoText = "one\r\ntwo";
        s.adminPassword = "adm";
    });
    SettingsDialog* dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Настройки"));
    // The dialog has no close button and is modeless, so the main window stays usable while it is
    // open.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(control<QRadioButton>("slowSpeedButton")->isChecked());
    const Settings s = app().settings().snapshot();
    EXPECT_TRUE(s.chatSpeedSlow);
    EXPECT_FALSE(s.chatSpeedMedium);
    EXPECT_FALSE(s.chatSpeedFast);

    // Stored CR LF line breaks show as plain LF in the editor.
    EXPECT_EQ(control<QPlainTextEdit>("botInfoText")->toPlainText(), "one\ntwo");
    EXPECT_EQ(field("adminPasswordField")->text(), "adm");
    // Untouched settings show their defaults: 10 attempts, a ping period of 600, a timeout of 540,
    // a reconnect period of 60 and the folder ChatList, beside 30 command rows with the name
    // column current.
    EXPECT_EQ(field("attemptsField")->text(), "10");
    EXPECT_EQ(field("pingPeriodField")->text(), "600");
    EXPECT_EQ(field("pingTimeoutField")->text(), "540");
    EXPECT_EQ(field("reconnectPeriodField")->text(), "60");
    EXPECT_EQ(field("folderField")->text(), "ChatList");
    EXPECT_EQ(grid()->rowCount(), 30);
    EXPECT_EQ(grid()->currentColumn(), kNameColumn);

    struct Limit {
        const char* name;
        int maxLength;
        QLineEdit::EchoMode echo;
    };
    // Both password fields are masked and limited to 31 characters; the attempts and folder fields
    // are plain, with limits of 4 and 32.
    for (const Limit& limit :
         {Limit{"adminPasswordField", 31, QLineEdit::Password},
          Limit{"moderatorPasswordField", 31, QLineEdit::Password},
          Limit{"attemptsField", 4, QLineEdit::Normal}, Limit{"folderField", 32, QLineEdit::Normal}}) {
        EXPECT_EQ(field(limit.name)->maxLength(), limit.maxLength) << limit.name;
        EXPECT_EQ(field(limit.name)->echoMode(), limit.echo) << limit.name;
    }
    // A bot text keeps 1024 bytes, a line break counting as CR LF.
    auto* hello = control<QPlainTextEdit>("botHelloText");
    // Worked example: 1020 letters plus two breaks at 2 bytes each make 1024, so the third break
    // and the "b" are cut off.
    hello->setPlainText(QString(1020, 'a') + "\n\n\nb");
    EXPECT_EQ(hello->toPlainText(), QString(1020, 'a') + "\n\n");

    // The titles are gathered from settingsPages first and then from morePages, in tab order, so
    // the expected list fixes both their order and which widget holds each tab.
    QStringList pages;
    auto* tabs = control<QTabWidget>("settingsPages");
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->tabText(i);
    auto* more = control<QTabWidget>("morePages");
    for (int i = 0; i < more->count(); ++i)
        pages << more->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Общие", "Администрирование", "Бот чата", "Дополнительно", "Команды",
                                  "Разное", "Список контактов"}));
}

// The bot switch and adding to the server start ticked. Each switch is set off and then on, so
// every control it governs is seen both disabled and enabled, and coloured ones both grey and
// white.
TEST_F(SettingsDialogTest, EnablingRulesGreyTheirControlsAndOkStillAppliesThem) {
    start();
    app().settings().update([](Settings& s) {
        s.botEnabled = true;
        s.addNewContactsToServer = true;
    });
    open();
    struct Rule {
        const char* switchName;
        std::vector<const char*> controls;
        bool coloured;
    };
    // botEnabledBox has two rules: its check boxes only grey out, while its two text editors also
    // change their background colour.
    const std::vector<Rule> rules = {
        {"botEnabledBox", {"notifyExitBox", "appendLoginHelpBox", "appendNickAndCommandsBox"}, false},
        {"botEnabledBox", {"botInfoText", "botHelloText"}, true},
        {"fillLocalListFromServerBox", {"renameExistingContactsBox"}, false},
        {"addNewContactsToServerBox", {"folderField"}, true},
        {"autoBanPasswordGuessingBox", {"attemptsField"}, true},
    };
    for (const Rule& rule : rules) {
        for (const bool ticked : {false, true}) {
            box(rule.switchName)->setChecked(ticked);
            for (const char* name : rule.controls) {
                auto* widget = control<QWidget>(name);
                EXPECT_EQ(widget->isEnabled(), ticked) << rule.switchName << " " << name;
                if (rule.coloured) {
                    EXPECT_EQ(widget->palette().color(QPalette::Base), ticked ? kWhite : kGrey) << name;
                }
            }
        }
    }
    // Greyed out, the texts and the folder are applied all the same.
    control<QPlainTextEdit>("botInfoText")->setPlainText(QStringLiteral("Привет\nвсем"));
    // With both switches unticked, the info text and the folder field are disabled, yet OK must
    // still store what they hold.
    field("folderField")->setText("Friends");
    box("botEnabledBox")->setChecked(false);
    box("addNewContactsToServerBox")->setChecked(false);
    clickOk();
    const Settings s = app().settings().snapshot();
    // The editor's LF is stored as CR LF, and the text is stored in cp1251.
    EXPECT_EQ(s.botInfoText, cp1251::fromUtf8("Привет\r\nвсем"));
    EXPECT_EQ(s.contactFolderName, "Friends");
    EXPECT_FALSE(s.botEnabled);
}

TEST_F(SettingsDialogTest, EveryCheckBoxIsBoundToItsSwitchAndTheBotItemFollows) {
    start();
    // Each caption is paired with the Settings member its box must toggle; the count check below
    // makes sure the list covers every check box in the dialog.
    const std::vector<std::pair<QString, bool Settings::*>> boxes = {
        {"Чат", &Settings::saveChatHistory},
        {"Системные сообщения", &Settings::saveSystemHistory},
        {"Команды", &Settings::saveCommandHistory},
        {"Переподключение при разрыве связи", &Settings::reconnectOnLoss},
        {"Сохранять пароль ICQ после выхода из программы", &Settings::savePassword},
        {"Подключаться сразу после запуска программы", &Settings::connectOnStart},
        {"Сворачивать в трей при запуске", &Settings::minimizeToTrayOnStart},
        {"Уведомлять администратора о выполнении команды", &Settings::notifyAdminOfCommands},
        {"Выводить сообщения от забаненных контактов", &Settings::showBannedMessages},
        {"Автоматический бан при попытке подобрать пароль", &Settings::autoBanPasswordGuessing},
        {"Удалять из чата недоступные контакты", &Settings::dropUnreachableFromChat},
        {"Отображать в чате приходящие команды", &Settings::showIncomingCommands},
        {"Разрешить модерировать при отключенном боте чата", &Settings::moderateWhenBotOff},
        {"Всегда разрешать модератору отключаться", &Settings::moderatorMayAlwaysLogout},
        {"Включить бот чата", &Settings::botEnabled},
        {"Уведомлять контакт об успешном выходе из чата", &Settings::notifyExit},
        {"Вставить в конце сообщения помощь для входа", &Settings::appendLoginHelp},
        {"Вставить в конце ник и список команд", &Settings::appendNickAndCommands},
        {"Рассылать псевдокоманды (сообщения \"/...\")", &Settings::relayPseudoCommands},
        {"Рассылать команды при выключенном боте чата", &Settings::relayCommandsWhenBotOff},
        {"Восстанавливать размеры основного окна", &Settings::restoreWindowSize},
        {"Показывать время в сообщениях", &Settings::showTimestamps},
        {"Пополнять локальный список контактов с сервера", &Settings::fillLocalListFromServer},
        {"Переименовывать уже существующие контакты", &Settings::renameExistingContacts},
        {"Автоматическая авторизация новых контактов", &Settings::autoAuthorizeNewContacts},
        {"Авторизация по запросу", &Settings::authorizeOnRequest},
        {"Добавлять новые контакты в список сервера", &Settings::addNewContactsToServer},
    };
    SettingsDialog* dialog = open();
    // If the counts are equal and every caption is found, then every check box in the dialog is
    // covered by the loop.
    EXPECT_EQ(dialog->findChildren<QCheckBox*>().size(), static_cast<qsizetype>(boxes.size()));
    for (const auto& [caption, setting] : boxes) {
        // OK hides the dialog, so every round after the first reopens it, and the controls are
        // refilled from the stored settings.
        if (!dialog->isVisible()) open();
        QCheckBox* found = nullptr;
        for (QCheckBox* candidate : dialog->findChildren<QCheckBox*>())
            if (candidate->text() == caption) found = candidate;
        ASSERT_NE(found, nullptr) << caption.toStdString();
        const Settings before = app().settings().snapshot();
        // Flipping one box and pressing OK must invert exactly that member compared with the
        // snapshot taken just before.
        found->setChecked(!found->isChecked());
        clickOk();
        ASSERT_FALSE(dialog->isVisible()) << caption.toStdString();
        Settings expected = before;
        expected.*setting = !(before.*setting);
        const Settings after = app().settings().snapshot();
        EXPECT_EQ(after.*setting, expected.*setting) << caption.toStdString();
    }
    // The bot switch is flipped once in the loop, from its unset default, so the main window's bot
    // menu item must now be checked.
    EXPECT_TRUE(test::WindowControls(*m_window).item("botItem")->isChecked());
}

// Cancel drops every kind of edit: a text, an invalid number, a switch, the speed and a grid name.
// The stored defaults remain: the moderator password "tulpen", medium speed, and "/chat" as
// command 3.
TEST_F(SettingsDialogTest, CancelAppliesNothingAndTheNextOpeningShowsTheStoredValues) {
    start();
    SettingsDialog* dialog = open();
    field("moderatorPasswordField")->setText("changed");
    field("pingPeriodField")->setText("x");
    box("botEnabledBox")->setChecked(true);
    control<QRadioButton>("fastSpeedButton")->setChecked(true);
    editName(2, "/talk");
    QTest::mouseClick(control<QPushButton>("cancelButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(dialog->isVisible());
    const Settings s = app().settings().snapshot();
    EXPECT_EQ(s.moderatorPassword, "tulpen");
    EXPECT_FALSE(s.botEnabled);
    EXPECT_TRUE(s.chatSpeedMedium);
    // Grid rows count from 0 and command ids from 1, so an edit to row 2 would show up as command
    // 3.
    EXPECT_EQ(app().commands().snapshot()->commandName(3), "/chat");

    open();
    EXPECT_EQ(field("moderatorPasswordField")->text(), "tulpen");
    // The invalid "x" typed before cancelling is gone; the field shows the stored 600 again.
    EXPECT_EQ(field("pingPeriodField")->text(), "600");
    EXPECT_FALSE(box("botEnabledBox")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("mediumSpeedButton")->isChecked());
    EXPECT_EQ(nameCell(2), "/chat");
}

TEST_F(SettingsDialogTest, OkAppliesTheRulesOfItsFields) {
    start();
    // Six members: the slow speed paces the sender at 4000 ms at once.
    for (int i = 1; i <= 6; ++i) {
        // Six members with uins 1001 to 1006, each added and put in the chat.
        const std::string uin = std::to_string(1000 + i);
        ASSERT_EQ(app().contacts().add(uin, "m" + uin), AddResult::Added);
        ASSERT_TRUE(app().contacts().setInChatByUin(uin, true));
    }
    // One bad password for 1001 stays under the limit of 10, so no ban follows; its count of 1 is
    // checked after OK.
    ASSERT_FALSE(app().contacts().registerBadPassword("1001"));
    SettingsDialog* dialog = open();
    // Worked results: "x1" is refused, and the field is reset to 10; "Chat List" contains a space,
    // so the folder stays ChatList; a timeout of 90 is not below the period of 60 and is stored as
    // 59; a reconnect period of 0 becomes 30; the keep-alive runs at 60 × 1000 ms.
    control<QRadioButton>("slowSpeedButton")->setChecked(true);
    field("attemptsField")->setText("x1");
    field("folderField")->setText("Chat List");
    field("pingPeriodField")->setText("60");
    field("pingTimeoutField")->setText("90");
    field("reconnectPeriodField")->setText("0");
    clickOk();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(senderTimer().interval(), 4000u);
    EXPECT_EQ(keepAliveTimer().interval(), 60000u);
    const Settings s = app().settings().snapshot();
    EXPECT_TRUE(s.chatSpeedSlow);
    EXPECT_EQ(s.contactFolderName, "ChatList"); // refused without a message
    EXPECT_EQ(s.pingPeriodSec, 60);
    EXPECT_EQ(s.pingTimeoutSec, 59);
    EXPECT_EQ(s.reconnectPeriodSec, 30);
    EXPECT_EQ(field("attemptsField")->text(), "10");
    // Since the attempts limit remained 10, the bad-password count gathered under it is kept.
    EXPECT_EQ(app().contacts().findByUin("1001")->badPasswordCount, 1); // the same limit again

    open();
    // An attempts value of 0 is raised to a limit of 1, and the change resets the bad-password
    // count of 1001 to 0.
    field("attemptsField")->setText("0");
    clickOk();
    EXPECT_EQ(app().contacts().passwordAttemptLimit(), 1);
    EXPECT_EQ(app().contacts().findByUin("1001")->badPasswordCount, 0);
    EXPECT_EQ(field("pingTimeoutField")->text(), "59"); // refilled at the next opening only
    open();
    EXPECT_EQ(field("attemptsField")->text(), "1");
}

// OK applies its steps in order and stops at the first invalid number. The moderator password
// before it is stored, and "x1" is reset to 10. "6o" raises the box, switches to page 3 and keeps
// the dialog open, and the grid's edits after it are not applied.
TEST_F(SettingsDialogTest, AnInvalidNumberStopsOkAtItsFieldWithTheStepsBeforeItApplied) {
    start();
    SettingsDialog* dialog = open();
    field("moderatorPasswordField")->setText("newpw");
    field("attemptsField")->setText("x1");
    field("pingPeriodField")->setText("6o");
    editName(2, "/talk");
    clickOk();
    ASSERT_TRUE(answerBox("'6o' is not a valid integer value", "Настройки"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(control<QTabWidget>("settingsPages")->currentIndex(), 3);
    EXPECT_EQ(field("attemptsField")->text(), "10");
    const Settings s = app().settings().snapshot();
    EXPECT_EQ(s.moderatorPassword, "newpw");
    EXPECT_EQ(s.pingPeriodSec, 600);
    EXPECT_EQ(app().commands().snapshot()->commandName(3), "/chat");

    // Corrected, OK goes through and the grid's edits with it.
    field("pingPeriodField")->setText("300");
    clickOk();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(app().settings().snapshot().pingPeriodSec, 300);
    // The grid edit made before the failed OK is applied together with the corrected number, so
    // row 2 becomes command 3 "/talk".
    EXPECT_EQ(app().commands().snapshot()->commandName(3), "/talk");
}

// Each refused name (a duplicate "/out", a name with a space, an empty name) raises its warning,
// whose first line is the typed text, and the cell returns to "/chat".
TEST_F(SettingsDialogTest, GridRefusesBadNamesWithItsWarningsAndRestoresThem) {
    start();
    open();
    const QString caption = QStringLiteral("Изменение невозможно");
    struct Case {
        QString typed;
        QString warning;
    };
    const std::vector<Case> cases = {
        {"/out", "/out\nТакая команда уже есть в списке!\nИзмените имя команды."},
        {"/a b", "/a b\nКоманда не может содержать пробел!"},
        {"", "\nПустая команда!"},
    };
    for (const Case& c : cases) {
        editName(2, c.typed);
        EXPECT_TRUE(answerBox(c.warning, caption)) << c.typed.toStdString();
        EXPECT_EQ(nameCell(2), "/chat") << c.typed.toStdString();
    }
    // Esc in the editor drops what was typed; a good name is taken when the editing ends.
    editName(2, "/gone", Qt::Key_Escape);
    EXPECT_EQ(nameCell(2), "/chat");
    // A name in Cyrillic is accepted as it was typed.
    editName(2, QStringLiteral("/кто"));
    EXPECT_EQ(nameCell(2), QStringLiteral("/кто"));
    // Esc outside the editor brings back the name the editing began with; the dialog stays.
    QTest::keyClick(grid(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(nameCell(2), "/chat");
    EXPECT_TRUE(m_window->findChild<SettingsDialog*>("settingsDialog")->isVisible());
    EXPECT_EQ(test::visibleBox(caption), nullptr);
}

TEST_F(SettingsDialogTest, GridCellsMarksAndContextMenu) {
    // The file claims 45 commands but names only ids 1 and 30, and describes only id 1.
    m_dir.write("Commands.ini",
                "[Meta]\r\ncount=45\r\n[Name]\r\n1=/enter\r\n30=/help\r\n[About]\r\n1=go in\r\n");
    start();
    open();
    CommandGridView* view = grid();
    control<QTabWidget>("settingsPages")->setCurrentWidget(view);
    ASSERT_EQ(nameCell(0), "/enter");
    // Column widths are fixed: 20, 12, 50 and 190 pixels.
    EXPECT_EQ(view->columnWidth(0), 20);
    EXPECT_EQ(view->columnWidth(1), 12);
    EXPECT_EQ(view->columnWidth(2), 50);
    EXPECT_EQ(view->columnWidth(3), 190);
    QStringList headers;
    for (int c = 0; c < view->columnCount(); ++c)
        headers << view->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"id", "M", "Команда", "Описание"}));
    // The id, mark and description cells are not editable; selecting one of them moves the current
    // cell to the name column of the same row.
    for (const int column : {0, 1, 3}) {
        EXPECT_FALSE(view->item(4, column)->flags() & Qt::ItemIsEditable);
        view->setCurrentCell(4, column);
        EXPECT_EQ(view->currentColumn(), kNameColumn) << column;
        EXPECT_EQ(view->currentRow(), 4);
    }

    // Each double click on the description cell of a row toggles that row's mark: the first sets
    // "V", the second clears it.
    doubleClick(4, 3);
    EXPECT_EQ(markCell(4), "V");
    doubleClick(4, 3);
    EXPECT_EQ(markCell(4), "");

    QStringList items;
    // Only actions with an object name are collected; these are the context-menu items, listed in
    // creation order.
    for (QAction* action : view->findChildren<QAction*>()) {
        if (!action->objectName().isEmpty()) items << action->text();
    }
    EXPECT_EQ(items, (QStringList{"Выбрать все команды", "Отменить все команды", "Восстановить из файла",
                                  "Восстановить стандартные"}));
    const auto trigger = [view](const char* name) { view->findChild<QAction*>(name)->trigger(); };

    trigger("markAllItem");
    for (int row = 0; row < 30; ++row)
        EXPECT_EQ(markCell(row), "V") << row;
    // Restoring the defaults replaces names and descriptions but keeps the marks, so row 0 becomes
    // "/in" and stays marked.
    trigger("restoreDefaultsItem");
    EXPECT_EQ(nameCell(0), "/in");
    EXPECT_EQ(view->item(0, 3)->text(), QStringLiteral("вход в чат/сменить ник"));
    EXPECT_EQ(markCell(0), "V");    // the marks stay
    // Restoring from the file puts back id 1 as "/enter" with "go in" and id 30, in row 29, as
    // "/help".
    trigger("restoreFromFileItem"); // its count of 45 reads rows 1 to 30 only
    EXPECT_EQ(nameCell(0), "/enter");
    EXPECT_EQ(view->item(0, 3)->text(), "go in");
    EXPECT_EQ(nameCell(29), "/help");
    // After everything is unmarked, only row 1 (id 2) is marked, so after OK id 2 has rights and
    // id 1 has none.
    trigger("unmarkAllItem");
    doubleClick(1, 0);
    clickOk();
    const auto table = app().commands().snapshot();
    EXPECT_EQ(table->commandName(1), "/enter");
    EXPECT_EQ(table->commandAbout(1), "go in");
    EXPECT_TRUE(table->commandRights(2));
    EXPECT_FALSE(table->commandRights(1));
}

// Twenty OKs, each replacing the command table, race a reader thread that keeps taking snapshots
// and looking up commands.
TEST_F(SettingsDialogTest, OkReplacesTheCommandsWhileAnotherThreadLooksThemUp) {
    start();
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    // As the dispatcher does for every incoming line: a snapshot, then lookups in it.
    std::thread reader([this, &done, &lookups] {
        while (!done) {
            const auto table = app().commands().snapshot();
            const std::uint16_t id = table->findCommand("/chat");
            // The test accepts only two results: 0, when "/chat" is absent, or 3, its own id. Any
            // other id would come from a snapshot that mixes two tables.
            if (id != 0 && id != 3) ADD_FAILURE() << "a torn table";
            // Every entry of the held snapshot is read while the main thread may be replacing the
            // table.
            for (const CommandEntry& entry : table->entries())
                static_cast<void>(entry.name.size());
            ++lookups;
        }
    });
    // Even rounds rename row 2 to "/talk" and odd rounds back to "/chat"; the last round, 19, is
    // odd, so the final table holds "/chat".
    for (int round = 0; round < 20; ++round) {
        open();
        editName(2, round % 2 == 0 ? "/talk" : "/chat");
        clickOk();
    }
    // At least one lookup must have finished, so the reader really ran during the rounds, before
    // it is stopped and joined.
    ASSERT_TRUE(test::waitUntil([&lookups] { return lookups > 0; }, std::chrono::seconds(10)));
    done = true;
    reader.join();
    EXPECT_EQ(app().commands().snapshot()->commandName(3), "/chat");
}

} // namespace
} // namespace velmora
