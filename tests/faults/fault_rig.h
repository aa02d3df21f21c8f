// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/application.h"
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "faults/observed_timer.h"
#include "faults/quick_pause_clock.h"
#include "support/temp_dir.h"
#include "tools/oscar_server/oscar_server.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// The periods of the settings file, or what the settings dialog applies.
struct RigTimings {
    std::uint16_t pingPeriodSec = 60;
    /// How long a probe's answer is awaited; the login wait is taken from it too.
    std::uint16_t pingTimeoutSec = 40;
    std::uint16_t reconnectPeriodSec = 1;
};

/// Timings under which a signed-on session notices a fault within seconds: a probe every 4 s
/// (or at once, see `probeNow`), its answer awaited 3 s. The answer needs up to a sender tick and a
/// dispatcher tick (1 s each) to come back, so a shorter wait would miss the answers of a well-behaved
/// server.
inline constexpr RigTimings kProbeTimings{4, 3, 1};
/// What the program starts with: long enough for any sign-on, even on a loaded machine under a
/// sanitizer.
inline constexpr RigTimings kRelaxedTimings{60, 40, 1};

/// Deadlines. Generous, since sanitizer builds on a shared machine run several times slower;
/// a wait ends as soon as what it awaits has happened.
inline constexpr std::chrono::seconds kSignOnWait{45};
inline constexpr std::chrono::seconds kFaultWait{20};
/// Two dispatcher ticks and a little: what arrived by then has been looked at.
inline constexpr std::chrono::seconds kTwoTicksWait{5};

/// Console lines as the test writes them (UTF-8); the program's lines are Windows-1251.
namespace line {
inline constexpr std::string_view kConnected = "Подключились.";
inline constexpr std::string_view kSendingLogin = "Отправляем UIN и пароль";
inline constexpr std::string_view kWelcome = "Добро пожаловать в ICQ чат!!!";
inline constexpr std::string_view kStopped = "Клиент отключен.";
inline constexpr std::string_view kBadStartByte = "Ошибка: стартовый байт на равен 0x2a";
inline constexpr std::string_view kMessagesMayBeLost = "Возможна потеря нескольких входящих сообщений.";
inline constexpr std::string_view kForcedReconnect = "Производится вынужденное переподключение.";
inline constexpr std::string_view kSocketError = "Ошибка сокета. Проверьте, есть ли соединение с интернет.";
inline constexpr std::string_view kDisconnecting = "Отключение...";
inline constexpr std::string_view kNoAnswer =
    "Ошибка: нет ответа от сервера. Проверьте соединение с интернет.";
} // namespace line

/// The program's window side as a test sees it: every console line with the time it came,
/// from whichever thread wrote it.
class RecordingView : public ConsoleView {
  public:
    struct Line {
        std::string text; ///< Windows-1251
        std::chrono::steady_clock::time_point at;
    };

    void appendLine(const std::string& text) override;
    void showMembers(const std::vector<std::string>&) override {}
    void setScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

    [[nodiscard]] std::vector<Line> lines() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

/// The main button's caption and the refusals, from any thread.
class RecordingWindow : public SessionWindowPort {
  public:
    void setButtonCaption(const std::string& caption) override;
    [[nodiscard]] std::string buttonCaption() const;
    void setWindowTitle(const std::string&) override {}
    void refuseConnect(const std::string& text, const std::string& caption) override;

  private:
    mutable std::mutex m_mutex;
    std::string m_caption = "ICQ";
};

/// The whole program below the windows on the Qt platform, logging in as the bot account to a
/// local OSCAR server on 127.0.0.1 that can be told to misbehave. Everything runs on the test's
/// thread and the program's own workers; waits run the Qt event loop until what they await has
/// happened or their deadline passed.
class FaultRig : public ::testing::Test {
  protected:
    static constexpr const char* kBotUin = "10001";
    static constexpr const char* kBotPassword = "secret";
    static constexpr const char* kUserUin = "10002";
    static constexpr const char* kUserPassword = "user";

    FaultRig();
    ~FaultRig() override;
    void TearDown() override;

    /// Writes options.dat (with kRelaxedTimings), AccList.ini and Server.ini, and starts the
    /// program. The server listens on free ports unless `loginPort` names where the program
    /// should look for it; then the test opens the server itself (`listenServer`).
    void startProgram(std::optional<std::uint16_t> loginPort = std::nullopt);
    /// Opens the server's ports; false (with a failure) when a port cannot be had.
    [[nodiscard]] bool listenServer(const ServerOptions& options = {});
    /// The operator's connect.
    void connect() { m_app->session().startSession(); }
    /// Has the server act out `plan` on the next connection of its stage only: the fault is
    /// switched off at once when the server starts acting it out, so the program's next
    /// connection meets a well-behaved server.
    void misbehaveOnce(const MisbehaviourPlan& plan);
    /// As the settings dialog applies new periods: the settings, and Timer4's interval.
    void applyTimings(RigTimings timings);

    /// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
    [[nodiscard]] bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    /// Waits until the console holds `utf8` at least `count` times.
    [[nodiscard]] bool waitForLine(std::string_view utf8, std::size_t count,
                                   std::chrono::milliseconds timeout);
    /// Waits until the server logged a line containing `fragment`.
    [[nodiscard]] bool waitForServerLog(std::string_view fragment, std::chrono::milliseconds timeout);
    /// Waits until the program has signed on `count` times in all.
    [[nodiscard]] bool waitForSignOn(std::size_t count, std::chrono::milliseconds timeout = kSignOnWait);
    /// Waits until the signed-on session probes the connection at its period with no answer
    /// awaited: Timer4 runs, Timer5 does not.
    [[nodiscard]] bool waitForProbing();
    /// Waits until the dispatcher has run twice more, or stopped with the connection.
    [[nodiscard]] bool waitForTwoDispatcherRuns();
    /// Applies kProbeTimings and brings the keep-alive tick forward instead of waiting for the
    /// period; true when a probe's answer is now awaited (Timer5 runs).
    [[nodiscard]] bool probeNow();
    /// Sends one probe from a signed-on session and waits for its answer, then applies
    /// kRelaxedTimings again. True when the answer came: the probe's wait ended and the session
    /// was not started again.
    [[nodiscard]] bool probeIsAnswered();

    [[nodiscard]] std::size_t countLines(std::string_view utf8) const;
    /// Whether some console line contains `utf8`.
    [[nodiscard]] bool consoleContains(std::string_view utf8) const;
    /// Index of the `nth` (from 1) console line equal to `utf8`; nothing when there are fewer.
    [[nodiscard]] std::optional<std::size_t> indexOf(std::string_view utf8, std::size_t nth = 1) const;
    /// Milliseconds from the `fromNth` `from` line to the first `to` line after it.
    [[nodiscard]] std::optional<long long> msBetween(std::string_view from, std::string_view to,
                                                     std::size_t fromNth = 1) const;
    /// The console in UTF-8, one line each, for failure messages.
    [[nodiscard]] std::string consoleDump() const;
    [[nodiscard]] bool serverLogged(std::string_view fragment) const;
    /// The longest single turn of the event loop during the waits so far: how long the
    /// program held the main thread without letting anything else run.
    [[nodiscard]] std::chrono::milliseconds longestEventLoopTurn() const { return m_longestTurn; }
    /// Prints a measured value beside the test's output.
    static void report(const std::string& what);
    /// Reports the growth of the resident set from `before` to `after` (KiB) and expects it
    /// below `limitKiB` where the resident set tracks held memory (not under a sanitizer);
    /// nothing where the system does not tell the resident set.
    static void expectMemoryGrowthBelow(const std::string& what, std::optional<std::size_t> before,
                                        std::optional<std::size_t> after, std::size_t limitKiB);

    QtClock m_serverClock;
    std::vector<std::string> m_serverLog;
    std::optional<MisbehaviourPlan> m_oneShot; ///< the fault `misbehaveOnce` switches off
    std::unique_ptr<OscarServer> m_server;
    TempDir m_dir;
    QuickPauseClock m_clock;
    QtConnection m_connection;
    ObservedTimer m_dispatcherTimer, m_senderTimer, m_startupTimer, m_keepAliveTimer, m_timeoutTimer;
    RecordingView m_view;
    RecordingWindow m_window;
    std::unique_ptr<Application> m_app; ///< goes before everything it runs on

  private:
    void onServerLog(const std::string& line);

    /// Ticks every few milliseconds while a wait runs the event loop; a late tick shows how
    /// long something held the main thread.
    QTimer m_heartbeat;
    std::chrono::steady_clock::time_point m_lastBeat;
    std::chrono::milliseconds m_longestTurn{0};
};

} // namespace velmora::test
