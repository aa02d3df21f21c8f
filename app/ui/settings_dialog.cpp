// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/settings_dialog.h"

#include "app/qt_platform/text_codec.h"
#include "app/ui/command_grid_view.h"
#include "app/ui/core_host.h"
#include "app/ui/window_bridge.h"
#include "chat/commands_file.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace velmora {
namespace {

// Base colours for text fields: white when a field is enabled, light grey when updateEnabling
// disables it.
const QColor kEnabledBackground(0xFF, 0xFF, 0xFF);
const QColor kDisabledBackground(0xEE, 0xEE, 0xEE);

// Sets the enabled state and paints the Base role in all three palette groups, so the background
// follows the state whether or not the window is active. Only text fields go through here; check
// boxes just get setEnabled.
void enableWithColour(QWidget* widget, bool enabled) {
    widget->setEnabled(enabled);
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, enabled ? kEnabledBackground : kDisabledBackground);
    widget->setPalette(palette);
}

// A maxLength of zero or less keeps QLineEdit's own default limit; the three seconds fields on the
// "Дополнительно" page pass 0.
QLineEdit* lineField(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

// Makes a bot text editor held within kBotTextMaxLength stored bytes, counting each line break as
// the two bytes it becomes in storedBotText.
QPlainTextEdit* botText(const char* name, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text is kept as Windows-1251 with CR LF line ends: a line break costs two of the
    // 1024 bytes. What goes beyond is cut off as it is typed or pasted.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        // Walks the text adding 1 per character and 2 per line break; keep stops at the first
        // character that would pass the limit. With limit N and a text of N-1 letters followed by
        // a break, the cost reaches N+1 at the break, so keep is N-1 and the break is dropped.
        const QString text = edit->toPlainText();
        qsizetype cost = 0;
        qsizetype keep = 0;
        for (; keep < text.size(); ++keep) {
            cost += text[keep] == QChar('\n') ? 2 : 1;
            if (cost > static_cast<qsizetype>(kBotTextMaxLength)) break;
        }
        // Text within the limit is left alone. This return also ends the second textChanged that
        // setPlainText below raises, so the cut runs only once.
        if (keep == text.size()) return;
        edit->setPlainText(text.left(keep));
        // Once the text is replaced, the cursor goes to its end so typing goes on after the kept
        // text.
        edit->moveCursor(QTextCursor::End);
    });
    return edit;
}

// The inverse of screenText as used in fill: every LF becomes CR LF before encoding, so "a\nb" is
// stored as the four bytes a, CR, LF, b, the same cost the editor counted.
std::string storedBotText(const QPlainTextEdit* edit) {
    QString text = edit->toPlainText();
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return toCp1251(text);
}

// Puts a field in a margin-free row with a "сек" label and a stretch, so the 60-pixel field and
// its unit sit together at the left of a form row.
QWidget* withUnit(QLineEdit* field, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    field->setFixedWidth(60);
    layout->addWidget(field);
    layout->addWidget(new QLabel(QStringLiteral("сек"), row));
    layout->addStretch();
    return row;
}

} // namespace

// The window flags give a title bar without a close box. The build functions register their check
// boxes in m_switches as they run, and the grid becomes the fifth page.
SettingsDialog::SettingsDialog(CoreHost& core, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_core(core) {
    setObjectName("settingsDialog");
    setWindowTitle(QStringLiteral("Настройки"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("settingsPages");
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Общие"));
    m_pages->addTab(buildAdministrationPage(), QStringLiteral("Администрирование"));
    m_pages->addTab(buildBotPage(), QStringLiteral("Бот чата"));
    m_pages->addTab(buildMorePage(), QStringLiteral("Дополнительно"));
    // The grid is given the commands file path inside the program folder; its rows are loaded from
    // the core's command snapshot on each fill.
    m_grid = new CommandGridView(core.application().folder() / kCommandsFileName, this);
    m_pages->addTab(m_grid, QStringLiteral("Команды"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName("okButton");
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName("cancelButton");
    // Enter belongs to the texts and the grid's editor; the dialog is left only by a button.
    for (QPushButton* button : {m_ok, cancel})
        button->setAutoDefault(false);
    // OK does not close at once: apply hides the dialog only after the core answers without a
    // stop.
    connect(m_ok, &QPushButton::clicked, this, &SettingsDialog::apply);
    // "Отмена" goes to the overridden reject, which hides without applying anything.
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    // Wide enough for every page's tab to show at once.
    resize(std::max(430, m_pages->tabBar()->sizeHint().width() + 40), 420);

    // Connected only after every page is built, because switchBox fills m_switches during
    // building. toggled also fires when fill changes a box, so the enabling follows loaded values
    // as well as clicks.
    for (const SwitchBox& entry : m_switches)
        connect(entry.box, &QCheckBox::toggled, this, &SettingsDialog::updateEnabling);
}

// Pairs a new check box with the bool member of Settings it stands for. fill, form and
// updateEnabling reach every switch through this list, so a new option needs only a switchBox
// call; updateEnabling finds a box by its member, so each member should be registered once.
QCheckBox* SettingsDialog::switchBox(const QString& caption, bool Settings::*setting, const char* name,
                                     QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    m_switches.push_back(SwitchBox{box, setting});
    return box;
}

QWidget* SettingsDialog::buildGeneralPage() {
    auto* page = new QWidget(this);
    auto* history = new QGroupBox(QStringLiteral("Сохранять в истории"), page);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(
        switchBox(QStringLiteral("Чат"), &Settings::saveChatHistory, "saveChatHistoryBox", history));
    historyLayout->addWidget(switchBox(QStringLiteral("Системные сообщения"), &Settings::saveSystemHistory,
                                       "saveSystemHistoryBox", history));
    historyLayout->addWidget(switchBox(QStringLiteral("Команды"), &Settings::saveCommandHistory,
                                       "saveCommandHistoryBox", history));

    auto* speed = new QGroupBox(QStringLiteral("Скорость чата"), page);
    auto* speedLayout = new QVBoxLayout(speed);
    // The three speed buttons share the group box as parent, so as auto-exclusive radio buttons at
    // most one stays checked; fill sets them from the normalised settings.
    m_slow = new QRadioButton(QStringLiteral("Медленная"), speed);
    m_slow->setObjectName("slowSpeedButton");
    m_medium = new QRadioButton(QStringLiteral("Средняя"), speed);
    m_medium->setObjectName("mediumSpeedButton");
    m_fast = new QRadioButton(QStringLiteral("Быстрая"), speed);
    m_fast->setObjectName("fastSpeedButton");
    for (QRadioButton* button : {m_slow, m_medium, m_fast})
        speedLayout->addWidget(button);

    auto* groups = new QHBoxLayout;
    groups->addWidget(history);
    groups->addWidget(speed);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(groups);
    layout->addWidget(switchBox(QStringLiteral("Переподключение при разрыве связи"),
                                &Settings::reconnectOnLoss, "reconnectOnLossBox", page));
    layout->addWidget(switchBox(QStringLiteral("Сохранять пароль ICQ после выхода из программы"),
                                &Settings::savePassword, "savePasswordBox", page));
    layout->addWidget(switchBox(QStringLiteral("Подключаться сразу после запуска программы"),
                                &Settings::connectOnStart, "connectOnStartBox", page));
    layout->addWidget(switchBox(QStringLiteral("Сворачивать в трей при запуске"),
                                &Settings::minimizeToTrayOnStart, "minimizeToTrayOnStartBox", page));
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::buildAdministrationPage() {
    auto* page = new QWidget(this);
    // Both passwords are held to kCredentialMaxLength characters and shown masked.
    m_adminPassword = lineField("adminPasswordField", static_cast<int>(kCredentialMaxLength), page);
    m_moderatorPassword = lineField("moderatorPasswordField", static_cast<int>(kCredentialMaxLength), page);
    for (QLineEdit* field : {m_adminPassword, m_moderatorPassword})
        field->setEchoMode(QLineEdit::Password);
    // The attempts count is typed as text; the core parses it on OK, and a value it refuses comes
    // back as a stop on this field.
    m_attempts = lineField("attemptsField", static_cast<int>(kAttemptsFieldMaxLength), page);
    m_attempts->setFixedWidth(60);

    auto* passwords = new QFormLayout;
    passwords->addRow(QStringLiteral("Пароль администратора:"), m_adminPassword);
    passwords->addRow(QStringLiteral("Пароль модератора:"), m_moderatorPassword);
    auto* attempts = new QFormLayout;
    attempts->addRow(QStringLiteral("Количество попыток ввода пароля:"), m_attempts);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(switchBox(QStringLiteral("Уведомлять администратора о выполнении команды"),
                                &Settings::notifyAdminOfCommands, "notifyAdminOfCommandsBox", page));
    layout->addWidget(switchBox(QStringLiteral("Выводить сообщения от забаненных контактов"),
                                &Settings::showBannedMessages, "showBannedMessagesBox", page));
    layout->addLayout(passwords);
    layout->addWidget(switchBox(QStringLiteral("Автоматический бан при попытке подобрать пароль"),
                                &Settings::autoBanPasswordGuessing, "autoBanPasswordGuessingBox", page));
    layout->addLayout(attempts);
    layout->addWidget(switchBox(QStringLiteral("Удалять из чата недоступные контакты"),
                                &Settings::dropUnreachableFromChat, "dropUnreachableFromChatBox", page));
    layout->addWidget(switchBox(QStringLiteral("Отображать в чате приходящие команды"),
                                &Settings::showIncomingCommands, "showIncomingCommandsBox", page));
    layout->addWidget(switchBox(QStringLiteral("Разрешить модерировать при отключенном боте чата"),
                                &Settings::moderateWhenBotOff, "moderateWhenBotOffBox", page));
    layout->addWidget(switchBox(QStringLiteral("Всегда разрешать модератору отключаться"),
                                &Settings::moderatorMayAlwaysLogout, "moderatorMayAlwaysLogoutBox", page));
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::buildBotPage() {
    auto* page = new QWidget(this);
    // Both texts go through botText, so they share the byte limit, and updateEnabling greys them
    // when the bot switch is off.
    m_botInfo = botText("botInfoText", page);
    m_botHello = botText("botHelloText", page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        switchBox(QStringLiteral("Включить бот чата"), &Settings::botEnabled, "botEnabledBox", page));
    layout->addWidget(switchBox(QStringLiteral("Уведомлять контакт об успешном выходе из чата"),
                                &Settings::notifyExit, "notifyExitBox", page));
    layout->addWidget(new QLabel(QStringLiteral("Сообщение от бота:"), page));
    layout->addWidget(m_botInfo);
    layout->addWidget(switchBox(QStringLiteral("Вставить в конце сообщения помощь для входа"),
                                &Settings::appendLoginHelp, "appendLoginHelpBox", page));
    layout->addWidget(new QLabel(QStringLiteral("Приветствие:"), page));
    layout->addWidget(m_botHello);
    layout->addWidget(switchBox(QStringLiteral("Вставить в конце ник и список команд"),
                                &Settings::appendNickAndCommands, "appendNickAndCommandsBox", page));
    return page;
}

QWidget* SettingsDialog::buildMorePage() {
    // The inner tab widget is kept in a member so showStop can bring its page forward; it is also
    // what this function returns as the outer page.
    m_morePages = new QTabWidget(this);
    m_morePages->setObjectName("morePages");

    auto* misc = new QWidget(m_morePages);
    m_pingPeriod = lineField("pingPeriodField", 0, misc);
    m_pingTimeout = lineField("pingTimeoutField", 0, misc);
    m_reconnectPeriod = lineField("reconnectPeriodField", 0, misc);
    auto* ping = new QGroupBox(QStringLiteral("Настройки пинга"), misc);
    auto* pingLayout = new QFormLayout(ping);
    pingLayout->addRow(QStringLiteral("Период проверки состояния связи:"), withUnit(m_pingPeriod, ping));
    pingLayout->addRow(QStringLiteral("Время ожидания ответа на пинг:"), withUnit(m_pingTimeout, ping));
    auto* reconnect = new QFormLayout;
    // The reconnect row sits outside the ping group box, in its own form layout.
    reconnect->addRow(QStringLiteral("Период попыток переподключения:"), withUnit(m_reconnectPeriod, misc));
    auto* miscLayout = new QVBoxLayout(misc);
    miscLayout->addWidget(switchBox(QStringLiteral("Рассылать псевдокоманды (сообщения \"/...\")"),
                                    &Settings::relayPseudoCommands, "relayPseudoCommandsBox", misc));
    miscLayout->addWidget(switchBox(QStringLiteral("Рассылать команды при выключенном боте чата"),
                                    &Settings::relayCommandsWhenBotOff, "relayCommandsWhenBotOffBox", misc));
    miscLayout->addWidget(ping);
    miscLayout->addLayout(reconnect);
    miscLayout->addWidget(switchBox(QStringLiteral("Восстанавливать размеры основного окна"),
                                    &Settings::restoreWindowSize, "restoreWindowSizeBox", misc));
    miscLayout->addWidget(switchBox(QStringLiteral("Показывать время в сообщениях"),
                                    &Settings::showTimestamps, "showTimestampsBox", misc));
    miscLayout->addStretch();

    auto* contacts = new QWidget(m_morePages);
    // The folder name is held to kFolderFieldMaxLength characters and is enabled only while adding
    // new contacts to the server is ticked.
    m_folder = lineField("folderField", static_cast<int>(kFolderFieldMaxLength), contacts);
    auto* folder = new QFormLayout;
    folder->addRow(QStringLiteral("Помещать контакты в папку:"), m_folder);
    auto* contactsLayout = new QVBoxLayout(contacts);
    contactsLayout->addWidget(switchBox(QStringLiteral("Пополнять локальный список контактов с сервера"),
                                        &Settings::fillLocalListFromServer, "fillLocalListFromServerBox",
                                        contacts));
    contactsLayout->addWidget(switchBox(QStringLiteral("Переименовывать уже существующие контакты"),
                                        &Settings::renameExistingContacts, "renameExistingContactsBox",
                                        contacts));
    contactsLayout->addWidget(switchBox(QStringLiteral("Автоматическая авторизация новых контактов"),
                                        &Settings::autoAuthorizeNewContacts, "autoAuthorizeNewContactsBox",
                                        contacts));
    contactsLayout->addWidget(switchBox(QStringLiteral("Авторизация по запросу"),
                                        &Settings::authorizeOnRequest, "authorizeOnRequestBox", contacts));
    contactsLayout->addWidget(switchBox(QStringLiteral("Добавлять новые контакты в список сервера"),
                                        &Settings::addNewContactsToServer, "addNewContactsToServerBox",
                                        contacts));
    contactsLayout->addLayout(folder);
    contactsLayout->addWidget(
        new QLabel(QStringLiteral("(название может содержать только латинские буквы)"), contacts));
    contactsLayout->addStretch();

    m_morePages->addTab(misc, QStringLiteral("Разное"));
    m_morePages->addTab(contacts, QStringLiteral("Список контактов"));
    return m_morePages;
}

// Filling only when hidden means that opening an already shown dialog keeps the edits in progress
// and just brings the window forward; show, raise and activateWindow do that without blocking the
// main window.
void SettingsDialog::openForEditing() {
    if (!isVisible()) fill();
    show();
    raise();
    activateWindow();
}

// Overrides QDialog::reject with a plain hide, so no result code or rejected signal is produced;
// Escape, which QDialog routes here, also just hides. The controls keep their content until the
// next fill.
void SettingsDialog::reject() { hide(); }

// Loads every control from the settings in force. The speed normalisation is written back through
// update, and the copy that call returns is what gets shown.
void SettingsDialog::fill() {
    Application& app = m_core.application();
    // Opening leaves exactly one speed flag set in the settings themselves, not only on screen.
    const Settings settings = app.settings().update([](Settings& s) {
        normaliseChatSpeed(s);
        return s;
    });
    // settingsForm pairs the settings with the contacts' password-attempt limit and gives the
    // number fields as Windows-1251 texts, decoded below with fromCp1251.
    const SettingsForm filled = settingsForm(settings, app.contacts().passwordAttemptLimit());

    // screenText turns the stored CR LF back into plain line breaks for the editors.
    m_botInfo->setPlainText(screenText(filled.values.botInfoText));
    m_botHello->setPlainText(screenText(filled.values.botHelloText));
    for (const SwitchBox& entry : m_switches)
        entry.box->setChecked(filled.values.*entry.setting);
    m_attempts->setText(fromCp1251(filled.attempts));
    m_slow->setChecked(filled.values.chatSpeedSlow);
    m_medium->setChecked(filled.values.chatSpeedMedium);
    m_fast->setChecked(filled.values.chatSpeedFast);
    // Called directly because setChecked raises toggled only when a box changes; when every loaded
    // value matches the boxes as they stand, nothing else would update the enabling.
    updateEnabling();
    m_folder->setText(fromCp1251(filled.values.contactFolderName));
    m_adminPassword->setText(fromCp1251(filled.values.adminPassword));
    m_moderatorPassword->setText(fromCp1251(filled.values.moderatorPassword));
    m_pingPeriod->setText(fromCp1251(filled.pingPeriod));
    m_pingTimeout->setText(fromCp1251(filled.pingTimeout));
    m_reconnectPeriod->setText(fromCp1251(filled.reconnectPeriod));
    // The grid takes the core's current command snapshot on each opening.
    m_grid->load(*app.commands().snapshot());
}

// Greys out controls that mean something only when another switch is ticked: the bot's two texts
// and three switches follow "Включить бот чата", renaming follows filling from the server, the
// folder name follows adding to the server, and the attempts count follows auto-ban.
void SettingsDialog::updateEnabling() {
    // Both helpers search m_switches linearly for the box registered with a member; ticked gives
    // false for a member never registered.
    const auto ticked = [this](bool Settings::*setting) {
        for (const SwitchBox& entry : m_switches)
            if (entry.setting == setting) return entry.box->isChecked();
        return false;
    };
    const auto box = [this](bool Settings::*setting) -> QCheckBox* {
        for (const SwitchBox& entry : m_switches)
            if (entry.setting == setting) return entry.box;
        return nullptr;
    };
    const bool bot = ticked(&Settings::botEnabled);
    for (auto setting : {&Settings::notifyExit, &Settings::appendLoginHelp, &Settings::appendNickAndCommands})
        box(setting)->setEnabled(bot);
    enableWithColour(m_botInfo, bot);
    enableWithColour(m_botHello, bot);
    box(&Settings::renameExistingContacts)->setEnabled(ticked(&Settings::fillLocalListFromServer));
    enableWithColour(m_folder, ticked(&Settings::addNewContactsToServer));
    enableWithColour(m_attempts, ticked(&Settings::autoBanPasswordGuessing));
}

// Reads every control into a fresh SettingsForm. The speed flags are copied as the buttons stand,
// and the number fields stay raw texts for the core to parse and check.
SettingsForm SettingsDialog::form() const {
    SettingsForm edited;
    Settings& values = edited.values;
    for (const SwitchBox& entry : m_switches)
        values.*entry.setting = entry.box->isChecked();
    values.chatSpeedSlow = m_slow->isChecked();
    values.chatSpeedMedium = m_medium->isChecked();
    values.chatSpeedFast = m_fast->isChecked();
    // The bot texts are stored with CR LF breaks in Windows-1251, as storedBotText builds them.
    values.botInfoText = storedBotText(m_botInfo);
    values.botHelloText = storedBotText(m_botHello);
    values.adminPassword = toCp1251(m_adminPassword->text());
    values.moderatorPassword = toCp1251(m_moderatorPassword->text());
    values.contactFolderName = toCp1251(m_folder->text());
    edited.attempts = toCp1251(m_attempts->text());
    edited.reconnectPeriod = toCp1251(m_reconnectPeriod->text());
    edited.pingPeriod = toCp1251(m_pingPeriod->text());
    edited.pingTimeout = toCp1251(m_pingTimeout->text());
    return edited;
}

void SettingsDialog::apply() {
    // One OK at a time: the answer comes once the core has run the steps.
    m_ok->setEnabled(false);
    // The grid's finished table goes into a shared pointer captured by the request, and the
    // request moves it out into applySettings.
    auto commands = std::make_shared<CommandTable>(m_grid->finishedTable());
    // form() is evaluated here, on the window thread, when the closure is made, so the request
    // carries a copy of the controls' values rather than reading widgets later.
    m_core.ask([edited = form(),
                commands](Application& app) { return app.applySettings(edited, std::move(*commands)); },
               this,
               [this](const SettingsApplied& applied) {
                   // OK comes back on every answer, stop or not.
                   m_ok->setEnabled(true);
                   // The attempts field takes the text from the core's answer, even when a stop is
                   // reported.
                   m_attempts->setText(fromCp1251(applied.attempts));
                   emit settingsApplied();
                   // A stop keeps the dialog open on the field that stopped the steps; only a full
                   // run hides it.
                   if (applied.stop) {
                       showStop(*applied.stop);
                   } else {
                       hide();
                   }
               });
}

// Maps the stopping field to its line edit; any field other than the first three falls to the ping
// timeout. Each tab widget then selects the page that holds the field: for PingPeriod the outer
// one shows "Дополнительно" and the inner one "Разное", since the inner widget is itself that
// outer page.
void SettingsDialog::showStop(const SettingsApplied::Stop& stop) {
    QLineEdit* field = stop.field == SettingsField::Attempts          ? m_attempts
                       : stop.field == SettingsField::ReconnectPeriod ? m_reconnectPeriod
                       : stop.field == SettingsField::PingPeriod      ? m_pingPeriod
                                                                      : m_pingTimeout;
    // The pages that hold the field come to the front.
    for (QTabWidget* pages : {m_pages, m_morePages}) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(field)) pages->setCurrentIndex(i);
    }
    // The field gets focus with its text selected, so the next keystroke replaces the value that
    // stopped the steps.
    field->setFocus();
    field->selectAll();
    // open() shows the message window-modal without waiting, and WA_DeleteOnClose frees it once it
    // is dismissed.
    auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), fromCp1251(stop.message),
                                QMessageBox::Ok, this);
    box->setObjectName("settingsMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace velmora
