// SPDX-License-Identifier: GPL-3.0-or-later
// window_bench: how long the desktop program's window thread is ever kept from its events.
//
// Phase 1 (--seconds, default 60): the window with the program below it on its own thread,
// signed on to a local OSCAR server that runs, with 13 scripted members, on a third thread.
// The members chat as fast as the server lets them, the server floods the program with 100 000
// frames right after the sign-on, every tenth sender run is stuck for 3 s (the clock's sleep
// after a burst), and the operator sends a line every 2 s. A 5 ms heartbeat on the window
// thread measures the longest stall of its event loop.
// Phase 2: the cost of a log line while the log grows to 100 000 lines.
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"
#include "app/ui/core_host.h"
#include "app/ui/main_window.h"
#include "app/ui/window_bridge.h"
#include "common/cp1251.h"
#include "tools/desktop_rig/bot_folder.h"
#include "tools/oscar_server/oscar_server.h"
#include "tools/scripted_user/scripted_user.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBotUin = "100001";
constexpr int kMembers = 13;
constexpr int kHeartbeatMs = 5;

/// The real clock, except that every tenth sleep of a worker (the sender's pause after a burst)
/// lasts 3 s: the sender run is stuck and its ticks count misses.
class StallingClock : public Clock {
  public:
    [[nodiscard]] std::uint32_t tickMs() const override { return m_clock.tickMs(); }
    [[nodiscard]] TimeOfDay localTime() const override { return m_clock.localTime(); }
    void sleepMs(std::uint32_t ms) override {
        if (++m_sleeps % 10 == 0) ms = 3000;
        m_clock.sleepMs(ms);
    }

  private:
    QtClock m_clock;
    std::atomic<unsigned> m_sleeps{0};
};

/// The server and the members, on a thread of their own so their work does not count as the
/// window's.
class World {
  public:
    World() : m_context(std::make_unique<QObject>()) {
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }
    ~World() {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                m_chatTimer.reset();
                m_users.clear();
                m_server.reset();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    /// Opens the server; the flood waits for the bot's sign-on. Returns the login port or 0.
    std::uint16_t openServer() {
        std::uint16_t port = 0;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, &port] {
                AccountBook accounts;
                accounts.add(*parseAccountSpec(std::string(kBotUin) + ":botpass:Bot"));
                for (int i = 0; i < kMembers; ++i)
                    accounts.add(*parseAccountSpec(uin(i) + ":pw:Member" + std::to_string(i)));
                m_server = std::make_unique<OscarServer>(std::move(accounts), m_clock);
                m_server->setMisbehaviour({.mode = Misbehaviour::Flood, .stage = MisbehaviourStage::Bos});
                if (!m_server->listen({})) port = m_server->loginPort();
            },
            Qt::BlockingQueuedConnection);
        return port;
    }

    /// The members sign on and join, then each says a line every `periodMs`.
    void startChat(std::uint16_t port, int periodMs) {
        QMetaObject::invokeMethod(m_context.get(), [this, port, periodMs] {
            m_server->setMisbehaviour({});
            for (int i = 0; i < kMembers; ++i) {
                auto user = std::make_unique<ScriptedUser>(uin(i), "pw");
                if (user->login("127.0.0.1", port, 30s).status != LoginStatus::SignedOn) continue;
                user->setMessageHandler([this](const ReceivedMessage&) { ++m_received; });
                (void)user->sendMessage(kBotUin, "/in Member" + std::to_string(i));
                m_users.push_back(std::move(user));
            }
            m_chatTimer = std::make_unique<QTimer>();
            QObject::connect(m_chatTimer.get(), &QTimer::timeout, [this] {
                for (auto& user : m_users) {
                    if (user->sendMessage(kBotUin,
                                          cp1251::fromUtf8("строка номер ") + std::to_string(m_sent)))
                        ++m_sent;
                }
            });
            m_chatTimer->start(periodMs);
        });
    }

    [[nodiscard]] long sent() const { return m_sent.load(); }
    [[nodiscard]] long received() const { return m_received.load(); }

  private:
    static std::string uin(int i) { return std::to_string(200001 + i); }

    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    QtClock m_clock;
    std::unique_ptr<OscarServer> m_server;
    std::vector<std::unique_ptr<ScriptedUser>> m_users;
    std::unique_ptr<QTimer> m_chatTimer;
    std::atomic<long> m_sent{0};
    std::atomic<long> m_received{0};
};

/// The application, timing every event it delivers on the window thread: the longest one and
/// what it was, to tell which work holds the window.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const QEvent::Type type = event->type();
        const QString receiverClass = QString::fromLatin1(receiver->metaObject()->className());
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        if (ns > m_longestNs) {
            m_longestNs = ns;
            m_longestWhat = receiverClass + QStringLiteral(", event type ") + QString::number(type);
        }
        --m_depth;
        return result;
    }
    /// The longest single event delivery so far, in ms, and its receiver and type.
    [[nodiscard]] double longestMs() const { return static_cast<double>(m_longestNs) / 1e6; }
    [[nodiscard]] const QString& longestWhat() const { return m_longestWhat; }

  private:
    int m_depth = 0;
    qint64 m_longestNs = 0;
    QString m_longestWhat;
};

/// CPU time the calling thread has used so far, in ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The longest time the window thread's event loop went without running a 5 ms heartbeat, and
/// how much of each gap the window thread itself spent on the CPU: a long gap with little CPU
/// is the thread waiting for a core, not the window's own work.
class StallMeter {
  public:
    StallMeter() {
        m_beat.setInterval(kHeartbeatMs);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart() - kHeartbeatMs;
            const double cpu = threadCpuMs();
            const double gapCpu = cpu - m_lastCpuMs;
            m_lastCpuMs = cpu;
            if (m_gaps.empty() || gap > longest()) {
                m_longestAtMs = m_since.elapsed();
                m_longestCpuMs = gapCpu;
            }
            m_busiestCpuMs = std::max(m_busiestCpuMs, gapCpu);
            m_gaps.push_back(gap);
        });
        m_clock.start();
        m_since.start();
        m_lastCpuMs = threadCpuMs();
        m_beat.start();
    }
    [[nodiscard]] qint64 longest() const {
        return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end());
    }
    /// When the longest stall ended, in ms from the meter's start.
    [[nodiscard]] qint64 longestAtMs() const { return m_longestAtMs; }
    /// The window thread's own CPU time within the longest stall.
    [[nodiscard]] double longestCpuMs() const { return m_longestCpuMs; }
    /// The most CPU the window thread used between two heartbeats: its longest piece of work.
    [[nodiscard]] double busiestCpuMs() const { return m_busiestCpuMs; }
    [[nodiscard]] qint64 percentile(double p) const {
        if (m_gaps.empty()) return 0;
        std::vector<qint64> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
    }

  private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    qint64 m_longestAtMs = 0;
    double m_lastCpuMs = 0;
    double m_longestCpuMs = 0;
    double m_busiestCpuMs = 0;
    std::vector<qint64> m_gaps;
};

void runFor(std::chrono::milliseconds length) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < length.count())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

int stallPhase(int seconds) {
    QTemporaryDir folder;
    World world;
    const std::uint16_t port = world.openServer();
    Settings settings;
    settings.botEnabled = true;
    settings.connectOnStart = true;
    if (port == 0 || !writeBotFolder(folder.path().toStdString(), {.uin = kBotUin,
                                                                   .password = "botpass",
                                                                   .nick = "Bot",
                                                                   .loginPort = port,
                                                                   .settings = settings})) {
        std::fprintf(stderr, "window_bench: the server or the working folder could not be set up\n");
        return 1;
    }
    WindowBridge bridge;
    CoreHost core(
        folder.path().toStdString(), bridge, bridge,
        [] {
            CorePlatform platform;
            platform.clock = std::make_unique<StallingClock>();
            platform.connection = std::make_unique<QtConnection>();
            for (auto& timer : platform.timers)
                timer = std::make_unique<QtTimer>();
            return platform;
        },
        CoreHost::Threading::OwnThread);
    MainWindow window(core, bridge);
    window.showAtStartUp();
    auto* log = window.findChild<QPlainTextEdit*>("messageLog");
    bool signedOn = false;
    QObject::connect(&bridge, &WindowBridge::lineAppended, [&signedOn](const QString& line) {
        if (line == QStringLiteral("Добро пожаловать в ICQ чат!!!")) signedOn = true;
    });

    StallMeter meter;
    QElapsedTimer signOn;
    signOn.start();
    while (!signedOn && signOn.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 signOnMs = signOn.elapsed();
    std::printf("signed on after %.1f s (start-up delay 3 s, flood of 100 000 frames at sign-on)\n",
                static_cast<double>(signOnMs) / 1000.0);
    world.startChat(port, 1000);
    QTimer operatorLine;
    int operatorLines = 0;
    QObject::connect(&operatorLine, &QTimer::timeout, [&] {
        core.post([n = operatorLines++](Application& app) {
            app.sendOperatorLine("operator " + std::to_string(n));
        });
    });
    operatorLine.start(2000);
    runFor(std::chrono::seconds(seconds));
    operatorLine.stop();

    std::printf("chat for %d s with %d members: %ld lines sent, %ld messages received by members, "
                "%d operator lines, %d log lines\n",
                seconds, kMembers, world.sent(), world.received(), operatorLines, log->blockCount());
    std::printf("window event loop: longest stall %lld ms (ended %.1f s after the start, sign-on %.1f s), "
                "99th percentile %lld ms, 99.9th %lld ms (goal: <= 50 ms)\n",
                static_cast<long long>(meter.longest()), static_cast<double>(meter.longestAtMs()) / 1000.0,
                static_cast<double>(signOnMs) / 1000.0, static_cast<long long>(meter.percentile(0.99)),
                static_cast<long long>(meter.percentile(0.999)));
    std::printf(
        "window thread's own CPU: %.1f ms within the longest stall; its longest piece of work between "
        "two heartbeats %.1f ms\n",
        meter.longestCpuMs(), meter.busiestCpuMs());
    if (const auto* app = dynamic_cast<TimedApplication*>(QCoreApplication::instance()))
        std::printf("longest single event on the window thread: %.1f ms (%s)\n", app->longestMs(),
                    app->longestWhat().toStdString().c_str());
    window.close();
    return 0;
}

int appendPhase() {
    QTemporaryDir folder;
    WindowBridge bridge;
    CoreHost core(folder.path().toStdString(), bridge, bridge, qtCorePlatform,
                  CoreHost::Threading::CallerThread);
    MainWindow window(core, bridge);
    window.show();
    const std::string line =
        cp1251::fromUtf8("[12:34:56] Участник: обычная строка чата средней длины, как в жизни");
    constexpr int kLines = 100'000;
    constexpr int kBatch = 1000;
    QElapsedTimer timer;
    double firstBatchUs = 0;
    double lastBatchUs = 0;
    for (int batch = 0; batch < kLines / kBatch; ++batch) {
        timer.start();
        for (int i = 0; i < kBatch; ++i)
            bridge.appendLine(line);
        QApplication::processEvents();
        const double perLineUs = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kBatch;
        if (batch == 0) firstBatchUs = perLineUs;
        lastBatchUs = perLineUs;
    }
    std::vector<double> single;
    for (int i = 0; i < 200; ++i) {
        timer.start();
        bridge.appendLine(line);
        QApplication::processEvents();
        single.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(single.begin(), single.end());
    std::printf("log: %.1f us per line for the first 1000 lines, %.1f us per line for lines 99 001-100 000\n",
                firstBatchUs, lastBatchUs);
    std::printf("log: one line shown on its own at 100 000 lines: median %.0f us, slowest of 200 %.0f us "
                "(goal: < 1000 us)\n",
                single[single.size() / 2], single.back());
    return 0;
}

} // namespace
} // namespace velmora

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    velmora::TimedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The window thread's longest stall under load, and the log's cost per line.");
    parser.addHelpOption();
    parser.addOption({"seconds", "How long the members chat (default 60).", "s", "60"});
    parser.process(app);
    const int seconds = std::max(1, parser.value("seconds").toInt());
    if (const int status = velmora::stallPhase(seconds); status != 0) return status;
    return velmora::appendPhase();
}
