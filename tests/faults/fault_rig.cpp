// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/fault_rig.h"

#include "app/qt_platform/text_codec.h"
#include "app/settings_file.h"
#include "common/cp1251.h"
#include "faults/process_memory.h"
#include "support/fake_console.h"

#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace velmora::test {
namespace {

// The heartbeat's period; any time a tick comes later than this is counted as a turn in which the
// main thread ran something else.
constexpr std::chrono::milliseconds kHeartbeat{5};
/// How long one wait step lets the event loop run before the condition is looked at again.
constexpr std::chrono::milliseconds kWaitStep{10};
// Passed to saveSettings together with the bot's password when startProgram writes the settings
// file.
constexpr std::uint16_t kPasswordAttemptLimit = 10;

// The server's accounts, matching kBotUin/kBotPassword and kUserUin/kUserPassword of the rig; each
// spec is dereferenced unchecked, so it must parse.
AccountBook accounts() {
    AccountBook book;
    for (const char* spec : {"10001:secret:Bot", "10002:user:User"})
        book.add(*parseAccountSpec(spec));
    return book;
}

} // namespace

// Lines come from the program's workers as well as the main thread, hence the lock; the arrival
// time stored here is what msBetween measures.
void RecordingView::appendLine(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back({text, std::chrono::steady_clock::now()});
}

void RecordingView::showMessage(const std::string& text, const std::string&, MessageIcon) {
    // The program without a screen has no boxes; a box would mean a fault the test must show.
    ADD_FAILURE() << "message box: " << cp1251ToUtf8(text);
}

// Returns a copy taken under the lock, so callers can walk it while other threads keep appending.
std::vector<RecordingView::Line> RecordingView::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void RecordingWindow::setButtonCaption(const std::string& caption) {
    std::lock_guard lock(m_mutex);
    m_caption = caption;
}

std::string RecordingWindow::buttonCaption() const {
    std::lock_guard lock(m_mutex);
    return m_caption;
}

// A refused connect is never expected in these tests, so it fails the running test instead of
// staying silent.
void RecordingWindow::refuseConnect(const std::string& text, const std::string&) {
    ADD_FAILURE() << "connect refused: " << cp1251ToUtf8(text);
}

// The server reports through onServerLog, which is what lets misbehaveOnce switch a fault off.
// Each heartbeat tick subtracts the period from the time since the last tick: a tick 45 ms after
// the previous one records a 40 ms turn, and only the longest is kept.
FaultRig::FaultRig()
    : m_server(std::make_unique<OscarServer>(accounts(), m_serverClock,
                                             [this](const std::string& line) { onServerLog(line); })) {
    m_heartbeat.setInterval(kHeartbeat);
    QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
        const auto now = std::chrono::steady_clock::now();
        const auto turn =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastBeat) - kHeartbeat;
        m_longestTurn = std::max(m_longestTurn, turn);
        m_lastBeat = now;
    });
}

FaultRig::~FaultRig() = default;

void FaultRig::TearDown() {
    // The program goes first (its workers are joined), then the server it talks to.
    m_app.reset();
    m_server.reset();
}

// ASSERT failures here return from this void method early, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE. Without a port the server listens first, because Server.ini must name
// its login port before the program starts; the two checks after construction prove the program
// read the settings file and password just written.
void FaultRig::startProgram(std::optional<std::uint16_t> loginPort) {
    if (!loginPort) {
        ASSERT_TRUE(listenServer());
        loginPort = m_server->loginPort();
    }
    Settings settings;
    settings.savePassword = true;
    settings.reconnectOnLoss = true;
    settings.pingPeriodSec = kRelaxedTimings.pingPeriodSec;
    settings.pingTimeoutSec = kRelaxedTimings.pingTimeoutSec;
    settings.reconnectPeriodSec = kRelaxedTimings.reconnectPeriodSec;
    FakeConsole console;
    ASSERT_TRUE(
        saveSettings(m_dir.path(), settings, kBotPassword, kPasswordAttemptLimit, WindowGeometry{}, console));
    m_dir.write("AccList.ini", std::string("[User]\r\nUIN=") + kBotUin + "\r\nName=Bot\r\n");
    m_dir.write("Server.ini", "[Server]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(*loginPort) + "\r\n");

    m_app = std::make_unique<Application>(m_dir.path(),
                                          ApplicationPlatform{m_connection, m_clock, m_dispatcherTimer,
                                                              m_senderTimer, m_startupTimer, m_keepAliveTimer,
                                                              m_timeoutTimer, m_view, m_window});
    const Settings loaded = m_app->settings().snapshot();
    ASSERT_EQ(loaded.pingTimeoutSec, kRelaxedTimings.pingTimeoutSec) << "options.dat as written";
    ASSERT_EQ(m_app->ownAccount().password(), kBotPassword);
}

// gtest evaluates the streamed message only on failure, so the problem is dereferenced only when
// one was reported.
bool FaultRig::listenServer(const ServerOptions& options) {
    const auto problem = m_server->listen(options);
    EXPECT_FALSE(problem) << *problem;
    return !problem;
}

// The plan is kept so that onServerLog can switch it off once a connection takes it up.
void FaultRig::misbehaveOnce(const MisbehaviourPlan& plan) {
    m_oneShot = plan;
    m_server->setMisbehaviour(plan);
}

// The keep-alive timer gets the new period in milliseconds as well, e.g. 4 s becomes 4000.
void FaultRig::applyTimings(RigTimings timings) {
    m_app->settings().update([&](Settings& s) {
        s.pingPeriodSec = timings.pingPeriodSec;
        s.pingTimeoutSec = timings.pingTimeoutSec;
        s.reconnectPeriodSec = timings.reconnectPeriodSec;
    });
    m_keepAliveTimer.setInterval(static_cast<std::uint32_t>(timings.pingPeriodSec) * 1000);
}

void FaultRig::onServerLog(const std::string& line) {
    m_serverLog.push_back(line);
    // The server logs once a connection has chosen its fault and before it acts it out; only the
    // mode is switched off, so what the connection still reads of the plan stays as it was.
    if (m_oneShot && line.find("misbehaving") != std::string::npos) {
        MisbehaviourPlan wellBehaved = *m_oneShot;
        wellBehaved.mode = Misbehaviour::None;
        m_oneShot.reset();
        m_server->setMisbehaviour(wellBehaved);
    }
}

// The heartbeat runs only inside waits, and m_lastBeat is reset first so time spent outside the
// wait is not counted as a turn. done() is asked once more at the end, so a condition met at the
// deadline still counts.
bool FaultRig::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    m_lastBeat = std::chrono::steady_clock::now();
    m_heartbeat.start();
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Blocks in the event loop for one step instead of spinning beside the program.
        QEventLoop step;
        QTimer::singleShot(kWaitStep, &step, &QEventLoop::quit);
        step.exec();
    }
    m_heartbeat.stop();
    return done();
}

// Counts whole-line matches from the start of the run, not only lines that arrive during this
// wait.
bool FaultRig::waitForLine(std::string_view utf8, std::size_t count, std::chrono::milliseconds timeout) {
    return waitFor([&] { return countLines(utf8) >= count; }, timeout);
}

bool FaultRig::waitForServerLog(std::string_view fragment, std::chrono::milliseconds timeout) {
    return waitFor([&] { return serverLogged(fragment); }, timeout);
}

// The count is of welcome lines in all, so waiting for a second sign-on after a reconnect passes
// 2.
bool FaultRig::waitForSignOn(std::size_t count, std::chrono::milliseconds timeout) {
    return waitForLine(line::kWelcome, count, timeout);
}

bool FaultRig::waitForProbing() {
    return waitFor([&] { return m_keepAliveTimer.isEnabled() && !m_timeoutTimer.isEnabled(); }, kFaultWait);
}

// With ticks at 7 when called, the wait ends at 9; a stopped dispatcher ends it too, since no
// further tick would come.
bool FaultRig::waitForTwoDispatcherRuns() {
    const std::uint64_t ticks = m_dispatcherTimer.ticks();
    return waitFor([&] { return m_dispatcherTimer.ticks() >= ticks + 2 || !m_dispatcherTimer.isEnabled(); },
                   kTwoTicksWait);
}

// The probe timings go in before the tick so the answer is awaited for their 3 s; false when the
// keep-alive timer is not running or no answer wait was armed.
bool FaultRig::probeNow() {
    applyTimings(kProbeTimings);
    return m_keepAliveTimer.fireNow() && m_timeoutTimer.isEnabled();
}

// The stop lines are counted before the probe, so a stop that the unanswered probe causes is told
// apart from earlier ones. Relaxed timings are restored whichever way the wait ended.
bool FaultRig::probeIsAnswered() {
    if (!waitForProbing()) return false;
    const std::size_t stopsBefore = countLines(line::kStopped);
    const bool probed = probeNow();
    // Unanswered, the wait ends by starting the session again, which arms the login wait.
    const bool waitEnded =
        probed &&
        waitFor([&] { return !m_timeoutTimer.isEnabled() || countLines(line::kStopped) > stopsBefore; },
                kFaultWait);
    applyTimings(kRelaxedTimings);
    return waitEnded && countLines(line::kStopped) == stopsBefore;
}

// The wanted text is converted to Windows-1251 first, since that is how the program's lines are
// recorded; a line must match it whole.
std::size_t FaultRig::countLines(std::string_view utf8) const {
    const std::string wanted = cp1251::fromUtf8(std::string(utf8));
    const auto lines = m_view.lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const RecordingView::Line& l) { return l.text == wanted; }));
}

bool FaultRig::consoleContains(std::string_view utf8) const {
    const std::string wanted = cp1251::fromUtf8(std::string(utf8));
    const auto lines = m_view.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const RecordingView::Line& l) {
        return l.text.find(wanted) != std::string::npos;
    });
}

// nth counts from 1 and drops only on matching lines: with matches at 3 and 8, nth 2 returns 8.
std::optional<std::size_t> FaultRig::indexOf(std::string_view utf8, std::size_t nth) const {
    const std::string wanted = cp1251::fromUtf8(std::string(utf8));
    const auto lines = m_view.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == wanted && --nth == 0) return i;
    return std::nullopt;
}

// Lines are only ever appended, so the index found by indexOf still points at the same line in the
// later copy taken here. The result is the gap between the two recorded arrival times.
std::optional<long long> FaultRig::msBetween(std::string_view from, std::string_view to,
                                             std::size_t fromNth) const {
    const auto start = indexOf(from, fromNth);
    if (!start) return std::nullopt;
    const std::string wanted = cp1251::fromUtf8(std::string(to));
    const auto lines = m_view.lines();
    for (std::size_t i = *start + 1; i < lines.size(); ++i) {
        if (lines[i].text == wanted)
            return std::chrono::duration_cast<std::chrono::milliseconds>(lines[i].at - lines[*start].at)
                .count();
    }
    return std::nullopt;
}

// Console lines are converted back to UTF-8; server log lines are used as they are.
std::string FaultRig::consoleDump() const {
    std::string dump = "console:\n";
    for (const auto& l : m_view.lines())
        dump += "  " + cp1251ToUtf8(l.text) + "\n";
    dump += "server log:\n";
    for (const auto& l : m_serverLog)
        dump += "  " + l + "\n";
    return dump;
}

bool FaultRig::serverLogged(std::string_view fragment) const {
    return std::any_of(m_serverLog.begin(), m_serverLog.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

// Flushed at once so the value appears among gtest's own output lines rather than after them.
void FaultRig::report(const std::string& what) {
    std::printf("[ measured ] %s\n", what.c_str());
    std::fflush(stdout);
}

// Nothing is reported when either reading is missing. Growth is signed, so a shrinking set gives a
// negative number instead of wrapping: 50000 to 52000 KiB is 2000. The limit is checked only where
// the resident set follows held memory.
void FaultRig::expectMemoryGrowthBelow(const std::string& what, std::optional<std::size_t> before,
                                       std::optional<std::size_t> after, std::size_t limitKiB) {
    if (!before || !after) return;
    const long long growth = static_cast<long long>(*after) - static_cast<long long>(*before);
    report(what + ": resident set " + std::to_string(*before) + " KiB -> " + std::to_string(*after) +
           " KiB (" + std::to_string(growth) + " KiB)");
    if (residentSetTracksHeldMemory()) {
        EXPECT_LT(growth, static_cast<long long>(limitKiB)) << what;
    }
}

} // namespace velmora::test
