// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/built_in_passwords.h"
#include "app/history_view.h"
#include "app/leftover_temporaries.h"
#include "app/settings_file.h"
#include "chat/commands_file.h"
#include "chat/default_commands.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/membership_change.h"
#include "common/system_line.h"
#include "common/timer.h"
#include "contacts/ban_list.h"

namespace velmora {

// Builds every core part of the program, passing each one the parts it works with by reference and
// through lambdas that call back into this object. It then reads the working folder in a fixed
// start-up order and schedules the first connect. shutDown writes the settings, ban list and
// commands back, then closes the connection and the history file. The destructor calls shutDown
// too, and m_shutDown lets the writes happen only once. The public actions pass operator input on
// to the settings store, contact list, chat engine, session and pacing.
Application::Application(std::filesystem::path folder, ApplicationPlatform platform)
    : m_folder(std::move(folder)), m_platform(platform), m_contacts(m_folder / kAccListFileName),
      m_console(platform.view, m_history, m_contacts), m_rateLimiter(platform.clock, m_settings),
      m_sendQueue(m_rateLimiter, platform.clock,
                  [this](std::string_view uin) { return m_contacts.isInChat(std::string(uin)); }),
      m_pacing(m_rateLimiter, m_settings, m_console, platform.senderTimer,
               [this] {
                   // Pacing calls this whenever it recomputes, so the count comes from the current
                   // snapshot. A contact counts only while inChat is set; three members in a list
                   // of ten give 3.
                   std::size_t members = 0;
                   for (const Contact& contact : m_contacts.snapshot())
                       members += contact.flags.inChat ? 1 : 0;
                   return members;
               }),
      m_sender(m_sendQueue, m_rateLimiter, m_pacing, platform.clock, platform.senderTimer),
      m_packetBuilder(m_sendQueue), m_commands(defaultCommandTable()),
      m_ownAccount(m_contacts, [this] { membershipChanged(); }),
      m_chatEngine(ChatServices{m_contacts, m_settings, m_session, m_console, m_ownAccount,
                                [this] { m_pacing.recomputePacing(); }},
                   m_commands),
      m_session(SessionPorts{platform.connection, m_console, platform.window, m_ownAccount, m_chatEngine,
                             platform.clock},
                SessionServices{m_contacts, m_settings, m_rateLimiter, m_sendQueue, m_pacing, m_packetBuilder,
                                m_frameQueue},
                SessionTimers{platform.dispatcherTimer, platform.senderTimer, platform.startupTimer,
                              platform.keepAliveTimer, platform.timeoutTimer},
                loadServerConfig(m_folder)),
      m_dialogs(DialogServices{m_contacts, m_console, m_settings, m_session, m_ownAccount, platform.clock,
                               [this] { m_pacing.recomputePacing(); }}) {
    // The objects above are created with their start-up state: locks free, queues empty,
    // timers stopped, no server-side list, the built-in commands, speed mode 0. What follows
    // reads the working folder in the start-up order, once a replacement that a kill cut
    // short has left nothing behind.
    removeLeftoverTemporaries(m_folder);
    // Medium holds only while the lists below load; the speed stored in the settings replaces it
    // further down.
    m_rateLimiter.setSpeedMode(SpeedMode::Medium);
    // Reads the contact file named in m_contacts' constructor; the member panel is then filled
    // from what it loaded.
    m_contacts.load();
    m_console.refreshMemberPanel();
    m_rateLimiter.enableClass3Boost();
    loadBanList(m_contacts, m_folder / kBanFileName);
    // The console starts in the offline scheme because no session has connected yet.
    m_console.setConsoleScheme(false);

    LoadedSettings loaded = loadSettings(m_folder);
    const OwnAccount::Loaded account = m_ownAccount.load(m_folder);
    // Without a settings file long enough to hold a password nothing can be kept there.
    if (account.passwordFieldMissing) loaded.settings.savePassword = false;
    // The settings go in as one replacement, after the password flag was corrected, and before any
    // value derived from them is set.
    m_settings.replace(loaded.settings);
    // Where the stored flags disagree, the speed in effect is the one the rest of the program
    // reads (slow over medium over fast); only fast has a speed mode of its own.
    m_rateLimiter.setSpeedMode(speedModeOf(loaded.settings.chatSpeed()));
    // The stored period is in seconds and the timer takes milliseconds, so a period of 30 gives
    // 30000.
    platform.keepAliveTimer.setInterval(static_cast<std::uint32_t>(loaded.settings.pingPeriodSec) * 1000);
    m_storedGeometry = loaded.geometry;
    // Shut-down saves m_windowGeometry, so it starts from the stored geometry; a shut-down before
    // the window moves writes the same geometry back.
    if (loaded.geometry) m_windowGeometry = *loaded.geometry;
    // The contact list keeps its own limit unless the settings file held one.
    if (loaded.passwordAttemptLimit) m_contacts.setPasswordAttemptLimit(*loaded.passwordAttemptLimit);

    CommandTable commands = defaultCommandTable();
    loadCommandsFile(commands, m_folder / kCommandsFileName);
    // The file's names overlay the built-in table in a local copy, so m_commands changes only
    // once.
    m_commands.replace(std::move(commands));

    // The sender interval is taken from pacing only after the settings and speed mode are in
    // force.
    platform.senderTimer.setInterval(m_pacing.values().tickInterval);
    m_history.open(m_folder / kChatHistoryFileName);
    // Runs after the settings and the commands file are loaded, so the warning names the passwords
    // and command names in force.
    if (const auto warning = builtInPasswordWarning()) writeSystemLine(m_console, m_settings, *warning);
    // The connect is scheduled last, once everything it reads is loaded.
    m_session.scheduleStartupConnect();
}

// Because shutDown sets m_shutDown, an explicit shutDown followed by destruction writes the files
// only once.
Application::~Application() { shutDown(); }

void Application::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    Settings settings = m_settings.snapshot();
    // A connect forced at start-up is not saved. For example, a stored false that was forced to
    // true is written back as false.
    if (m_savedConnectOnStart) settings.connectOnStart = *m_savedConnectOnStart;
    // Each write reports its own failure and the next one still runs.
    static_cast<void>(saveSettings(m_folder, settings, m_ownAccount.password(),
                                   m_contacts.passwordAttemptLimit(), m_windowGeometry, m_console));
    saveBanList(m_contacts, m_folder / kBanFileName, m_console);
    if (!saveCommandsFile(*m_commands.snapshot(), m_folder / kCommandsFileName))
        m_console.showMessage(cp1251::fromUtf8("Невозможно сохранить список команд. Файл недоступен."),
                              cp1251::fromUtf8("Ошибка"), MessageIcon::Error);
    // The connection is closed only after every file has been written.
    m_platform.connection.close();
    m_history.close();
}

void Application::connectShortlyAfterStartUp() {
    m_settings.update([this](Settings& s) {
        // Only the first call records the original value, so a second call cannot save the forced
        // true as the original.
        if (!m_savedConnectOnStart) m_savedConnectOnStart = s.connectOnStart;
        s.connectOnStart = true;
    });
}

void Application::sendOperatorLine(const std::string& text) {
    const Settings settings = m_settings.snapshot();
    // The time stamp is read once, so the chat and the console show the same time.
    const std::string stamp = chatTimeStamp(m_platform.clock.localTime());
    const std::string nick = m_ownAccount.nick();
    const std::string line = nick + ": " + text;
    m_chatEngine.relayToChat(m_ownAccount.uin(), (settings.showTimestamps ? stamp : std::string()) + line);
    m_console.writeConsole(stamp + line, settings.saveChatHistory);
}

void Application::membershipChanged() {
    followMembershipChange(m_console, [this] { m_pacing.recomputePacing(); });
}

void Application::reconnectFromMenu() {
    // The session is stopped only when it offers a stop; startSession always runs.
    if (m_session.offersStop()) m_session.stopSession();
    m_session.startSession();
}

OwnAccount::Confirmed Application::confirmOwnAccount(const std::string& uin, const std::string& password,
                                                     const std::string& nick) {
    const OwnAccount::Confirmed result = m_ownAccount.confirm(uin, password, nick);
    // A file that could not be written still leaves the account in force for this run.
    if (result != OwnAccount::Confirmed::LockTimedOut) m_session.accountConfirmed();
    return result;
}

void Application::cancelOwnAccountDialog() { m_session.accountDialogCancelled(); }

void Application::clearChat() {
    for (const Contact& contact : m_contacts.snapshot()) {
        if (contact.flags.inChat) (void)m_contacts.setInChatByUin(contact.uin, false);
    }
    (void)m_contacts.setInChatByUin(m_ownAccount.uin(), true);
    membershipChanged();
}

SettingsApplied Application::applySettings(const SettingsForm& form, CommandTable commands) {
    return applySettingsForm(form, std::move(commands),
                             SettingsTargets{m_settings, m_contacts, m_pacing, m_platform.senderTimer,
                                             m_platform.keepAliveTimer, m_platform.timeoutTimer, m_commands});
}

bool Application::toggleSendOnEnter() {
    // The lambda returns the assignment's value, which is the flipped flag. For example, true
    // becomes false and false is returned.
    return m_settings.update([](Settings& s) { return s.sendOnEnter = !s.sendOnEnter; });
}

bool Application::toggleBotEnabled() {
    return m_settings.update([](Settings& s) { return s.botEnabled = !s.botEnabled; });
}

std::optional<std::string> Application::chatHistoryView() const {
    // When the history file never opened, the file is not read at all.
    if (!m_history.isOpen()) return std::nullopt;
    return chatHistoryViewText(m_folder / kChatHistoryFileName);
}

std::optional<std::string> Application::builtInPasswordWarning() const {
    // The qualified name calls the free function, which this member of the same name would
    // otherwise hide.
    return velmora::builtInPasswordWarning(m_settings.snapshot(), *m_commands.snapshot());
}

std::optional<std::string> Application::programHistory(const std::filesystem::path& installedCopy) const {
    if (auto own = readWholeFile(m_folder / kProgramHistoryFileName)) return own;
    // An empty path means no installed copy was given, so only the folder's own copy was tried.
    if (installedCopy.empty()) return std::nullopt;
    return readWholeFile(installedCopy);
}

} // namespace velmora
