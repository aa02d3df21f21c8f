// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/main_window.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/about_box.h"
#include "app/ui/ban_dialog_windows.h"
#include "app/ui/chat_list_dialog.h"
#include "app/ui/console_scheme.h"
#include "app/ui/contact_dialog_windows.h"
#include "app/ui/contact_picker_dialog.h"
#include "app/ui/core_host.h"
#include "app/ui/message_boxes.h"
#include "app/ui/message_input.h"
#include "app/ui/own_account_dialog.h"
#include "app/ui/private_message_window.h"
#include "app/ui/settings_dialog.h"
#include "app/ui/text_viewer.h"
#include "app/ui/tray_icons.h"
#include "app/ui/window_bridge.h"
#include "oscar/session_ports.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The designed size is used at the first start, when no stored geometry exists; the minimum is a
// few pixels smaller.
constexpr int kDesignedWidth = 586;
constexpr int kDesignedHeight = 410;
constexpr int kMinimumWidth = 582;
constexpr int kMinimumHeight = 406;
/// The message log keeps its scroll bar from this line on.
constexpr int kLogScrollBarFromLine = 9;
/// The member panel keeps a scroll bar from this many nicks on.
constexpr int kMemberScrollBarFromNicks = 16;
constexpr int kMemberPanelWidth = 150;

// The "V" caption shows that Enter sends; "<-'" shows that Enter starts a new line.
QString sendOnEnterCaption(bool on) { return on ? QStringLiteral("V") : QStringLiteral("<-'"); }

// The background is always set. The text colour is changed only when one is given; with nullopt
// the widget keeps its own.
void paint(QWidget* widget, const QColor& background, const std::optional<QColor>& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, background);
    if (text) palette.setColor(QPalette::Text, *text);
    widget->setPalette(palette);
}

// The box wraps exactly one widget with small margins. The box is parented to the given widget, so
// the layout owns nothing extra.
QGroupBox* group(const QString& caption, QWidget* content, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(content);
    return box;
}

} // namespace

// Order matters here: buildConsole makes m_connectButton and buildMenus makes m_botItem, and both
// are used further down. m_ownAccount must exist before buildDialogs, which connects to it.
MainWindow::MainWindow(CoreHost& core, WindowBridge& bridge) : m_core(core) {
    setObjectName("mainWindow");
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(statusIcon(true));
    resize(kDesignedWidth, kDesignedHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    buildConsole();
    buildMenus();

    // Either the tray icon or the status label exists, never both. setTrayOnline and hasTray tell
    // them apart by whether m_tray is null.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(statusIcon(false), this);
        m_tray->setToolTip(QStringLiteral("Velmora"));
        connect(m_tray, &QSystemTrayIcon::activated, this, &MainWindow::restoreFromTray);
        m_tray->show();
    } else {
        m_onlineLabel = new QLabel(this);
        m_onlineLabel->setObjectName("onlineLabel");
        statusBar()->addWidget(m_onlineLabel);
    }
    // Offline look and offline tray state until the bridge reports otherwise.
    setTrayOnline(false);
    setScheme(false);

    m_ownAccount = new OwnAccountDialog(core, this);
    connect(m_ownAccount, &OwnAccountDialog::accountNotStored, this, [this] {
        showMessage(QStringLiteral("Невозможно сохранить данные пользователя. Файл AccList.ini недоступен."),
                    QStringLiteral("Ошибка"), MessageIcon::Error);
    });
    m_viewer = new TextViewer(this);
    m_about = new AboutBox(this);
    buildDialogs();

    // These connections are how the core's output reaches the window: log lines, members, colours,
    // tray state, message boxes, the connect button's caption and the title.
    connect(&bridge, &WindowBridge::lineAppended, this, &MainWindow::appendLine);
    connect(&bridge, &WindowBridge::membersShown, this, &MainWindow::showMembers);
    connect(&bridge, &WindowBridge::schemeChanged, this, &MainWindow::setScheme);
    connect(&bridge, &WindowBridge::trayOnlineChanged, this, &MainWindow::setTrayOnline);
    connect(&bridge, &WindowBridge::messageRequested, this, &MainWindow::showMessage);
    connect(&bridge, &WindowBridge::buttonCaptionChanged, m_connectButton, &QPushButton::setText);
    connect(&bridge, &WindowBridge::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(&bridge, &WindowBridge::connectRefused, this, &MainWindow::refuseConnect);

    // The settings are read straight from the window thread through a snapshot, without a round
    // trip to the core.
    const Settings settings = core.application().settings().snapshot();
    showSendOnEnter(settings.sendOnEnter);
    m_botItem->setChecked(settings.botEnabled);
    // What the start-up wrote before the window existed.
    core.post([](Application& app) { app.console().refreshMemberPanel(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildConsole() {
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName("messageLog");
    m_log->setReadOnly(true);
    m_log->setUndoRedoEnabled(false);
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_members = new QListWidget(this);
    m_members->setObjectName("memberPanel");
    m_members->setSelectionMode(QAbstractItemView::NoSelection);
    m_members->setFocusPolicy(Qt::NoFocus);
    m_input = new MessageInput(
        [this] {
            // The input box asks for the setting at each key, so toggling send-on-Enter takes
            // effect without rebuilding the box.
            return m_core.application().settings().read([](const Settings& s) { return s.sendOnEnter; });
        },
        this);
    m_input->setObjectName("inputBox");
    m_input->setFixedHeight(64);

    m_sendButton = new QPushButton(QStringLiteral("Отправить"), this);
    m_sendButton->setObjectName("sendButton");
    m_modeButton = new QPushButton(this);
    m_modeButton->setObjectName("modeButton");
    m_modeButton->setFixedWidth(32);
    // Offline until the session says otherwise.
    m_connectButton = new QPushButton(fromCp1251(kConnectCaption), this);
    m_connectButton->setObjectName("connectButton");
    m_connectButton->setFixedWidth(48);
    for (QPushButton* button : {m_sendButton, m_modeButton, m_connectButton})
        button->setAutoDefault(false);
    connect(m_sendButton, &QPushButton::clicked, this, &MainWindow::send);
    connect(m_input, &MessageInput::sendRequested, this, &MainWindow::send);
    connect(m_modeButton, &QPushButton::clicked, this, &MainWindow::toggleSendOnEnter);
    connect(m_connectButton, &QPushButton::clicked, this,
            [this] { m_core.post([](Application& app) { app.session().startSession(); }); });

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(8, 4, 9, 9);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    QGroupBox* logGroup = group(QStringLiteral(" Сообщения "), m_log, central);
    QGroupBox* inputGroup = group(QStringLiteral(" Отправить "), m_input, central);
    QGroupBox* memberGroup = group(QStringLiteral(" Контакты "), m_members, central);
    memberGroup->setFixedWidth(kMemberPanelWidth);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    buttons->addStretch();
    buttons->addWidget(m_modeButton);
    buttons->addWidget(m_sendButton);
    buttons->addWidget(m_connectButton);
    // The log and the member panel take the height; the input box and the buttons stay at the
    // bottom, the buttons in one row under the member panel at the right.
    grid->addWidget(logGroup, 0, 0);
    // The input box spans rows 1 and 2 of column 0, the member panel spans rows 0 and 1 of column
    // 1, and the buttons sit in row 2 of column 1. Row 0 and column 0 take all the extra space.
    grid->addWidget(inputGroup, 1, 0, 2, 1);
    grid->addWidget(memberGroup, 0, 1, 2, 1);
    grid->addLayout(buttons, 2, 1, Qt::AlignBottom);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    setCentralWidget(central);
}

QAction* MainWindow::addItem(QMenu* menu, const QString& text, const char* name) {
    QAction* action = menu->addAction(text);
    // Every menu item gets an object name, so it can be found by name.
    action->setObjectName(name);
    return action;
}

void MainWindow::buildDialogs() {
    // The picker comes first because the contact dialogs and the private message window keep a
    // reference to it.
    m_picker = new ContactPickerDialog(m_core, this);
    m_addContact = new AddContactDialog(m_core, *m_picker, this);
    m_deleteContact = new DeleteContactDialog(m_core, *m_picker, this);
    m_authorize = new AuthorizeDialog(m_core, *m_picker, this);
    m_ban = new BanDialog(m_core, *m_picker, this);
    m_unban = new UnbanDialog(m_core, *m_picker, this);
    m_chatList = new ChatListDialog(m_core, this);
    m_privateMessage = new PrivateMessageWindow(m_core, *m_picker, this);
    m_settings = new SettingsDialog(m_core, this);
    // OK may have switched the bot on or off.
    connect(m_settings, &SettingsDialog::settingsApplied, this, [this] {
        m_botItem->setChecked(
            m_core.application().settings().read([](const Settings& s) { return s.botEnabled; }));
    });
    // Every row the picker delivers comes through deliverPickedRow, which picks the receiving
    // window by the delivery's target.
    connect(m_picker, &ContactPickerDialog::rowDelivered, this, &MainWindow::deliverPickedRow);
    connect(m_ownAccount, &OwnAccountDialog::pickRequested, this,
            [this] { m_picker->openIn(PickerMode::OwnAccount); });
}

void MainWindow::deliverPickedRow(const PickerDelivery& delivery) {
    // The own-account dialog takes decoded QStrings. The contact dialogs take the CP1251 row and
    // the showTarget flag, which decides whether they come to the front.
    switch (delivery.target) {
    case PickerTarget::OwnAccount:
        m_ownAccount->takePicked(fromCp1251(delivery.row.uin), fromCp1251(delivery.row.nick));
        return;
    case PickerTarget::Delete:
        m_deleteContact->takePicked(delivery.row, delivery.showTarget);
        return;
    case PickerTarget::PrivateMessage:
        // The core took the row as the recipient already.
        m_privateMessage->showChosenRecipient();
        return;
    case PickerTarget::Ban:
        m_ban->takePicked(delivery.row, delivery.showTarget);
        return;
    case PickerTarget::Unban:
        m_unban->takePicked(delivery.row, delivery.showTarget);
        return;
    case PickerTarget::Authorize:
        m_authorize->takePicked(delivery.row, delivery.showTarget);
        return;
    }
}

void MainWindow::openPrivateMessage() {
    // A visible private message window is only raised. Otherwise the picker opens first, and the
    // window appears once a recipient row is delivered.
    if (m_privateMessage->isVisible()) {
        m_privateMessage->bringToFront();
    } else {
        m_picker->openIn(PickerMode::PrivateMessage);
    }
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    // Exit goes through close, so it runs the same orderly shut-down in closeEvent as the title
    // bar's close button.
    connect(addItem(file, QStringLiteral("Выход"), "exitItem"), &QAction::triggered, this, &QWidget::close);

    QMenu* icq = menuBar()->addMenu(QStringLiteral("ICQ"));
    connect(addItem(icq, QStringLiteral("Пользователь"), "ownAccountItem"), &QAction::triggered, this,
            [this] { m_ownAccount->openForEditing(); });
    connect(addItem(icq, QStringLiteral("Коннект"), "connectItem"), &QAction::triggered, this,
            [this] { m_core.post([](Application& app) { app.reconnectFromMenu(); }); });
    connect(addItem(icq, QStringLiteral("Стоп"), "stopItem"), &QAction::triggered, this,
            [this] { m_core.post([](Application& app) { app.session().stopSession(); }); });

    QMenu* contacts = menuBar()->addMenu(QStringLiteral("Контакты"));
    connect(addItem(contacts, QStringLiteral("Добавить"), "addContactItem"), &QAction::triggered, this,
            [this] { m_addContact->openFromMenu(); });
    connect(addItem(contacts, QStringLiteral("Удалить"), "deleteContactItem"), &QAction::triggered, this,
            [this] { m_deleteContact->openFromMenu(); });
    connect(addItem(contacts, QStringLiteral("Авторизовать"), "authorizeItem"), &QAction::triggered, this,
            [this] { m_authorize->openFromMenu(); });
    connect(addItem(contacts, QStringLiteral("Список"), "contactListItem"), &QAction::triggered, this,
            [this] { m_picker->openIn(PickerMode::View); });

    QMenu* chat = menuBar()->addMenu(QStringLiteral("Чат"));
    connect(addItem(chat, QStringLiteral("Создать"), "chatListItem"), &QAction::triggered, this,
            [this] { m_chatList->openFromMenu(); });
    connect(addItem(chat, QStringLiteral("Очистить"), "clearChatItem"), &QAction::triggered, this,
            &MainWindow::clearChat);
    chat->addSeparator();
    connect(addItem(chat, QStringLiteral("Забанить"), "banItem"), &QAction::triggered, this,
            [this] { m_ban->openFromMenu(); });
    connect(addItem(chat, QStringLiteral("Разбанить"), "unbanItem"), &QAction::triggered, this,
            [this] { m_unban->openFromMenu(); });
    connect(addItem(chat, QStringLiteral("Список банов"), "banListItem"), &QAction::triggered, this,
            [this] { m_picker->openIn(PickerMode::BannedList); });
    chat->addSeparator();
    m_botItem = addItem(chat, QStringLiteral("Бот чата"), "botItem");
    m_botItem->setCheckable(true);
    connect(m_botItem, &QAction::triggered, this,
            [this] { m_botItem->setChecked(m_core.application().toggleBotEnabled()); });
    connect(addItem(chat, QStringLiteral("Отправить ЛС"), "privateMessageItem"), &QAction::triggered, this,
            &MainWindow::openPrivateMessage);
    chat->addSeparator();
    connect(addItem(chat, QStringLiteral("История"), "chatHistoryItem"), &QAction::triggered, this,
            &MainWindow::showChatHistory);

    QMenu* options = menuBar()->addMenu(QStringLiteral("Опции"));
    connect(addItem(options, QStringLiteral("Настройки"), "settingsItem"), &QAction::triggered, this,
            [this] { m_settings->openForEditing(); });
    m_sendOnEnterItem = addItem(options, QStringLiteral("Отправка по Enter"), "sendOnEnterItem");
    m_sendOnEnterItem->setCheckable(true);
    connect(m_sendOnEnterItem, &QAction::triggered, this, &MainWindow::toggleSendOnEnter);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Справка"));
    connect(addItem(help, QStringLiteral("История программы"), "programHistoryItem"), &QAction::triggered,
            this, &MainWindow::showProgramHistory);
    connect(addItem(help, QStringLiteral("О программе..."), "aboutItem"), &QAction::triggered, this,
            [this] { m_about->open(); });
}

void MainWindow::showAtStartUp() {
    Application& app = m_core.application();
    // A stored geometry wins. Without one, the window is centred on its screen's available area
    // using its current rectangle.
    if (const auto& stored = app.storedGeometry()) {
        move(stored->left, stored->top);
        resize(stored->width, stored->height);
    } else if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    const bool maximised = app.storedGeometry() && app.storedGeometry()->maximised;
    // The setting to start minimised wins over a stored maximised state. With a tray, changeEvent
    // then hides the minimised window.
    if (app.settings().read([](const Settings& s) { return s.minimizeToTrayOnStart; })) {
        showMinimized();
    } else if (maximised) {
        showMaximized();
    } else {
        show();
    }
}

void MainWindow::closeForStopSignal() {
    m_quitWithoutBoxes = true; // nobody reads the boxes: end as soon as the files are written
    close();
}

bool MainWindow::hasTray() const { return m_tray != nullptr; }

// Every close is accepted, but only the first one shuts down; a second close during shut-down does
// nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_shutDown) return;
    m_shutDown = true;
    // The frame's position, which `move` takes back at the next start; a maximised window keeps
    // the place and size it had before.
    const QRect normal = normalGeometry();
    // For example, a maximised window stores its normal top-left and normal size, so the next
    // start places it where it was before maximising. isMaximized is saved alongside.
    const QPoint place = isMaximized() ? normal.topLeft() : pos();
    const WindowGeometry geometry{static_cast<std::int16_t>(place.x()),
                                  static_cast<std::int16_t>(place.y()),
                                  static_cast<std::uint16_t>(normal.width()),
                                  static_cast<std::uint16_t>(normal.height()),
                                  static_cast<std::uint16_t>(normal.width()),
                                  static_cast<std::uint16_t>(normal.height()),
                                  isMaximized()};
    // The geometry is posted before shutDown. Tasks run in order and shutDown waits behind them,
    // so the geometry is set before Application::shutDown runs.
    m_core.post([geometry](Application& app) { app.setWindowGeometry(geometry); });
    // This call blocks the window thread until the core's shut-down has finished.
    m_core.shutDown();
    if (m_tray) m_tray->hide();
    // The other windows are only hidden; as children of this window they live until it is
    // destroyed.
    for (QWidget* window : std::initializer_list<QWidget*>{m_ownAccount, m_viewer, m_about, m_picker,
                                                           m_addContact, m_deleteContact, m_authorize, m_ban,
                                                           m_unban, m_chatList, m_privateMessage, m_settings})
        window->hide();
    // The boxes the shut-down asked for are queued behind this call.
    QMetaObject::invokeMethod(this, &MainWindow::finishWhenBoxesAreRead, Qt::QueuedConnection);
}

void MainWindow::finishWhenBoxesAreRead() {
    // For example: no open box ends at once; two open boxes wait until both are finished through
    // showMessage's handler; a stop signal ends at once even with boxes open.
    if (m_openBoxes.empty() || m_quitWithoutBoxes) {
        emit finished();
    } else {
        m_waitingForBoxes = true; // the last box closed ends the program
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimised into the tray: off the task bar until the tray icon is pressed.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray)
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void MainWindow::restoreFromTray() {
    // showNormal both shows the hidden window and undoes its minimised state.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::send() {
    QString text = m_input->toPlainText();
    // Newlines become CR LF before the CP1251 conversion. The input is cleared after posting even
    // when the text was empty.
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    m_core.post([line = toCp1251(text)](Application& app) { app.sendOperatorLine(line); });
    m_input->setFocus();
    m_input->clear();
}

void MainWindow::toggleSendOnEnter() {
    // The toggle runs on the window thread and returns the new value, which both the caption and
    // the menu check then show.
    showSendOnEnter(m_core.application().toggleSendOnEnter());
    m_input->setFocus();
}

void MainWindow::showSendOnEnter(bool on) {
    m_modeButton->setText(sendOnEnterCaption(on));
    m_sendOnEnterItem->setChecked(on);
}

void MainWindow::clearChat() {
    // The question is non-modal and deletes itself when closed; the chat is cleared only on Yes.
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Сброс чата"),
                                     QStringLiteral("Список чата будет очищен. Вы уверены?"),
                                     QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName("clearChatQuestion");
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Yes) m_core.post([](Application& app) { app.clearChat(); });
    });
    question->open();
}

void MainWindow::showChatHistory() {
    m_core.ask([](Application& app) { return app.chatHistoryView(); }, this,
               [this](const std::optional<std::string>& text) {
                   // When the core returns no text, nothing is shown.
                   if (text) m_viewer->showText(QStringLiteral("История чата"), screenText(*text));
               });
}

void MainWindow::showProgramHistory() {
    m_core.ask(
        [installed = m_installedProgramHistory](Application& app) { return app.programHistory(installed); },
        this,
        [this](const std::optional<std::string>& text) {
            if (text) m_viewer->showText(QStringLiteral("История программы"), screenText(*text));
        });
}

void MainWindow::appendLine(const QString& line) {
    ++m_logLines;
    // Once the log has held more than a screenful it keeps its scroll bar.
    if (m_logLines == kLogScrollBarFromLine) m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->appendPlainText(line);
}

void MainWindow::showMembers(const QStringList& nicks) {
    m_members->clear();
    m_members->addItems(nicks);
    // For example, 15 nicks leave the bar as needed, while 16 or more keep it always on. The list
    // is rebuilt from scratch on every call.
    m_members->setVerticalScrollBarPolicy(nicks.size() >= kMemberScrollBarFromNicks ? Qt::ScrollBarAlwaysOn
                                                                                    : Qt::ScrollBarAsNeeded);
}

void MainWindow::setScheme(bool online) {
    paint(m_log, scheme::kBackground, online ? scheme::kOnlineLogText : scheme::kOfflineLogText);
    paint(m_members, scheme::kBackground, online ? scheme::kOnlineMemberText : scheme::kOfflineMemberText);
    // The input box gets only the background; its text colour stays the same online and offline.
    paint(m_input, scheme::kBackground, std::nullopt);
}

void MainWindow::setTrayOnline(bool online) {
    if (m_tray) {
        m_tray->setIcon(statusIcon(online));
        m_tray->setToolTip(online ? QStringLiteral("Velmora: в сети") : QStringLiteral("Velmora: не в сети"));
    } else {
        m_onlineLabel->setText(online ? QStringLiteral("В сети") : QStringLiteral("Не в сети"));
    }
}

void MainWindow::showMessage(const QString& text, const QString& caption, MessageIcon icon) {
    // A box is parented to this window only while it is visible. A hidden or tray window leaves it
    // parentless, so it still appears on its own.
    QMessageBox* box = messageBox(icon, caption, text, isVisible() ? this : nullptr);
    box->setWindowModality(Qt::NonModal);
    // Open boxes are tracked so finishWhenBoxesAreRead can wait for them during shut-down.
    m_openBoxes.insert(box);
    connect(box, &QDialog::finished, this, [this, box] {
        m_openBoxes.erase(box);
        // This ends the program only after closeEvent found boxes open; before shut-down, closing
        // a box only removes it from the set.
        if (m_waitingForBoxes && m_openBoxes.empty()) emit finished();
    });
    box->show();
}

void MainWindow::refuseConnect(const QString& text, const QString& caption) {
    // After a refused connect, the warning comes first and then the own-account editor opens for
    // correcting the account.
    showMessage(text, caption, MessageIcon::Warning);
    m_ownAccount->openForEditing();
}

} // namespace velmora
