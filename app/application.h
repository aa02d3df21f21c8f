// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/console.h"
#include "app/dialogs/operator_dialogs.h"
#include "app/history_log.h"
#include "app/own_account.h"
#include "app/server_config.h"
#include "app/settings_apply.h"
#include "app/window_geometry.h"
#include "chat/chat_engine.h"
#include "chat/live_command_table.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/packet_builder.h"
#include "oscar/received_frame_queue.h"
#include "oscar/session/oscar_session.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"
#include "rate/sender.h"

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

class Clock;
class Connection;
class Timer;

/// What the program runs on: the socket, the clock, the five timers and the window side.
struct ApplicationPlatform {
    Connection& connection;
    Clock& clock;
    Timer& dispatcherTimer; ///< Timer1
    Timer& senderTimer;     ///< Timer2
    Timer& startupTimer;    ///< Timer3
    Timer& keepAliveTimer;  ///< Timer4
    Timer& timeoutTimer;    ///< Timer5
    ConsoleView& view;
    SessionWindowPort& window;
};

/// Everything below the windows, created and read from the working folder in the start-up
/// order (the constructor), and written back in the shut-down order (`shutDown`).
class Application {
  public:
    Application(std::filesystem::path folder, ApplicationPlatform platform);
    /// Shuts down if `shutDown` has not run yet.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Writes options.dat, banfile.txt and Commands.ini, in that order, each even when an
    /// earlier one failed (a failure is reported in an error box), then stops the session and
    /// closes the history file. Runs once; later calls do nothing.
    void shutDown();

    /// Connects three seconds after start-up whatever connectOnStart says; the stored
    /// setting stays as it was (the program without windows always connects).
    void connectShortlyAfterStartUp();

    /// The operator's chat line (the main window's send): relayed to every member under the
    /// bot's nick, with the time stamp when showTimestamps is on, and shown on the console
    /// with the time stamp always.
    void sendOperatorLine(const std::string& text);

    /// After a change of the chat's members: the member panel, then the sending pace.
    void membershipChanged();

    /// The menu item "Коннект": a running session is stopped first, then the connect action
    /// runs. (The connect button runs the connect action alone, which stops a running session.)
    void reconnectFromMenu();
    /// The own-account dialog's OK (`OwnAccount::confirm`); once in force, a connect that was
    /// refused for want of account data runs again.
    [[nodiscard]] OwnAccount::Confirmed confirmOwnAccount(const std::string& uin, const std::string& password,
                                                          const std::string& nick);
    /// The own-account dialog's "Отмена": a refused connect is not retried.
    void cancelOwnAccountDialog();
    /// "Очистить": every contact leaves the chat but the bot itself; nobody is told.
    void clearChat();
    /// The settings dialog's OK (`applySettingsForm`) on the session's thread, with its
    /// timers, pacing and command table.
    [[nodiscard]] SettingsApplied applySettings(const SettingsForm& form, CommandTable commands);
    /// Flips the setting and returns its new value.
    bool toggleSendOnEnter();
    bool toggleBotEnabled();
    /// The chat history view's text; nothing when ChatHist.txt could not be opened at start or
    /// cannot be read now.
    [[nodiscard]] std::optional<std::string> chatHistoryView() const;
    /// The warning shown at start-up while a chat password is the built-in one, for the
    /// settings and commands in force now; nothing when neither is.
    [[nodiscard]] std::optional<std::string> builtInPasswordWarning() const;
    /// history.txt of the working folder, or else `installedCopy` (the one installed with the
    /// program, when there is one); nothing when neither can be read.
    [[nodiscard]] std::optional<std::string>
    programHistory(const std::filesystem::path& installedCopy = {}) const;

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
    [[nodiscard]] OscarSession& session() { return m_session; }
    [[nodiscard]] ContactList& contacts() { return m_contacts; }
    [[nodiscard]] SettingsStore& settings() { return m_settings; }
    [[nodiscard]] OwnAccount& ownAccount() { return m_ownAccount; }
    [[nodiscard]] ConsolePort& console() { return m_console; }
    [[nodiscard]] LiveCommandTable& commands() { return m_commands; }
    [[nodiscard]] Pacing& pacing() { return m_pacing; }
    [[nodiscard]] const RateLimiter& rateLimiter() const { return m_rateLimiter; }
    /// What the contact, ban, chat-list, picker and private-message windows act on; used on
    /// the core's thread only.
    [[nodiscard]] OperatorDialogs& dialogs() { return m_dialogs; }
    /// The window geometry the settings file held, when restoreWindowSize is on.
    [[nodiscard]] const std::optional<WindowGeometry>& storedGeometry() const { return m_storedGeometry; }
    /// The geometry shut-down saves; the window sets it as it moves.
    void setWindowGeometry(const WindowGeometry& geometry) { m_windowGeometry = geometry; }

  private:
    const std::filesystem::path m_folder;
    ApplicationPlatform m_platform;
    bool m_shutDown = false;

    SettingsStore m_settings;
    HistoryLog m_history;
    ContactList m_contacts;
    Console m_console;
    RateLimiter m_rateLimiter;
    SendQueue m_sendQueue;
    Pacing m_pacing;
    Sender m_sender;
    PacketBuilder m_packetBuilder;
    ReceivedFrameQueue m_frameQueue;
    LiveCommandTable m_commands;
    OwnAccount m_ownAccount;
    ChatEngine m_chatEngine;
    OscarSession m_session;
    OperatorDialogs m_dialogs;

    std::optional<bool> m_savedConnectOnStart;
    std::optional<WindowGeometry> m_storedGeometry;
    WindowGeometry m_windowGeometry;
};

} // namespace velmora
