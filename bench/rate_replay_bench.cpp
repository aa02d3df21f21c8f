// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a flooded chat against a server that enforces the same rate classes with the same
// moving average, on a simulated clock, for each chat speed with and without the class-3
// boost; then times the queue's cost per packet.
#include "common/clock.h"
#include "common/connection.h"
#include "common/console_port.h"
#include "common/settings.h"
#include "common/timer.h"
#include "rate/pacing.h"
#include "rate/rate_class.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"
#include "rate/sender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr std::uint32_t kMinutes = 10;
constexpr std::uint32_t kRunMs = kMinutes * 60'000;
/// Starts shortly before the 32-bit tick wraps, so every run crosses the wrap.
constexpr std::uint32_t kStartTick = 0xFFFC0000;
constexpr std::uint32_t kDispatcherTickMs = 1000;
constexpr std::size_t kChatMembers = 5;
/// The flood keeps at least this many messages waiting.
constexpr std::size_t kQueueDepth = 12;

/// The classes as a classic server announces them, each at its maximum level; class 3 holds
/// the outgoing messages (04,06).
const std::vector<RateClassRecord> kServerClasses = {
    {1, 80, 2500, 2000, 1500, 800, 6000, 6000, 0, 0},  {2, 80, 3000, 2000, 1500, 1000, 6000, 6000, 0, 0},
    {3, 20, 5100, 5000, 4000, 3000, 6000, 6000, 0, 0}, {4, 20, 5500, 5300, 4200, 3000, 8000, 8000, 0, 0},
    {5, 10, 5500, 5300, 4200, 3000, 8000, 8000, 0, 0},
};
const std::map<std::uint32_t, std::uint16_t> kServerMap = {
    {0x00010002, 1}, {0x00010006, 1}, {0x00020005, 2}, {0x00040006, 3}, {0x00130008, 4}, {0x00130004, 5},
};

class SimulatedClock : public Clock {
  public:
    std::uint32_t tickMs() const override { return m_tick; }
    TimeOfDay localTime() const override { return {}; }
    void sleepMs(std::uint32_t ms) override { m_tick += ms; }
    void setTick(std::uint32_t tick) { m_tick = tick; }

  private:
    std::uint32_t m_tick = kStartTick;
};

/// A timer the simulation fires itself; starting it or changing its interval restarts the count.
class SimulatedTimer : public Timer {
  public:
    explicit SimulatedTimer(const Clock& clock) : m_clock(clock) {}
    void setHandler(std::function<void()>) override {}
    void setInterval(std::uint32_t ms) override {
        m_interval = ms;
        m_nextTick = m_clock.tickMs() + ms;
    }
    std::uint32_t interval() const override { return m_interval; }
    void start() override {
        if (m_enabled) return;
        m_enabled = true;
        m_nextTick = m_clock.tickMs() + m_interval;
    }
    void stop() override { m_enabled = false; }
    bool isEnabled() const override { return m_enabled; }
    /// Whether a tick is due at the clock's time; moves the next one on.
    bool takeDueTick() {
        if (!m_enabled || static_cast<std::int32_t>(m_clock.tickMs() - m_nextTick) < 0) return false;
        m_nextTick += m_interval;
        return true;
    }
    std::uint32_t nextTick() const { return m_nextTick; }

  private:
    const Clock& m_clock;
    std::uint32_t m_interval = 1000;
    std::uint32_t m_nextTick = 0;
    bool m_enabled = false;
};

class NullConsole : public ConsolePort {
  public:
    void writeConsole(const std::string&, bool) override { ++lines; }
    void writeHistory(const std::string&) override {}
    void refreshMemberPanel() override {}
    void setConsoleScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
    int lines = 0;
};

/// A pending rate-change notice: code and record.
struct Notice {
    std::uint16_t code;
    RateClassRecord record;
};

/// The server end of the connection: replays each arriving packet's class level and keeps
/// the figures. It sends the slow-down notice (in the form that reads as code 8) when a class
/// falls to a worse band, and the cleared notice (code 4) once a class is back at its clear
/// level.
class ReplayServer : public Connection {
  public:
    explicit ReplayServer(const Clock& clock) : m_clock(clock) {
        for (const RateClassRecord& r : kServerClasses)
            m_classes[r.classId] = {r, r.currentLevel, kStartTick, 0};
    }

    void setEvents(ConnectionEvents*) override {}
    void connectTo(const std::string&, std::uint16_t) override {}
    void close() override {}
    bool isOpen() const override { return true; }
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    std::string peerAddress() const override { return {}; }
    std::uint16_t peerPort() const override { return 0; }

    void write(std::span<const std::uint8_t> bytes) override {
        std::size_t at = 0;
        while (bytes.size() - at >= 10) {
            const std::size_t length = 6 + ((std::size_t{bytes[at + 4]} << 8) | bytes[at + 5]);
            const std::uint32_t key = (std::uint32_t{bytes[at + 6]} << 24) |
                                      (std::uint32_t{bytes[at + 7]} << 16) |
                                      (std::uint32_t{bytes[at + 8]} << 8) | bytes[at + 9];
            receive(key);
            at += length;
        }
    }

    /// The dispatcher's view once a second: notices due, including classes that recovered.
    std::vector<Notice> takeNotices() {
        for (auto& [id, c] : m_classes) {
            if (c.band == 0) continue;
            const std::uint32_t now = m_clock.tickMs();
            const std::uint32_t ifSentNow = nextLevel(c.record, c.level, now - c.lastTick, 1);
            if (ifSentNow >= c.record.clearLevel) {
                c.band = 0;
                m_notices.push_back({4, withLevel(c.record, ifSentNow)});
            }
        }
        std::vector<Notice> due;
        due.swap(m_notices);
        return due;
    }

    std::uint64_t messages = 0;
    std::uint32_t lowestLevel = 0xFFFFFFFF;
    std::uint64_t belowAlert = 0;
    std::uint64_t belowLimit = 0;
    std::uint64_t belowDisconnect = 0;

  private:
    struct ServerClass {
        RateClassRecord record;
        std::uint32_t level;
        std::uint32_t lastTick;
        int band; ///< 0 clear, 1 alert, 2 limited, 3 disconnect
    };

    static RateClassRecord withLevel(RateClassRecord record, std::uint32_t level) {
        record.currentLevel = level;
        return record;
    }

    void receive(std::uint32_t snacKey) {
        const auto mapped = kServerMap.find(snacKey);
        if (mapped == kServerMap.end()) return;
        ServerClass& c = m_classes[mapped->second];
        const std::uint32_t now = m_clock.tickMs();
        c.level = nextLevel(c.record, c.level, now - c.lastTick, 1);
        c.lastTick = now;
        if (mapped->second != 3) return;
        ++messages;
        lowestLevel = std::min(lowestLevel, c.level);
        const int band = c.level < c.record.disconnectLevel ? 3
                         : c.level < c.record.limitLevel    ? 2
                         : c.level < c.record.alertLevel    ? 1
                                                            : 0;
        belowAlert += band >= 1;
        belowLimit += band >= 2;
        belowDisconnect += band >= 3;
        // Only a fall to a worse band is announced; recovery is announced by takeNotices.
        if (band > c.band) {
            m_notices.push_back({8, withLevel(c.record, c.level)});
            c.band = band;
        }
    }

    const Clock& m_clock;
    std::map<std::uint16_t, ServerClass> m_classes;
    std::vector<Notice> m_notices;
};

/// An outgoing message frame (04,06) to `uin`, with the screen-name field at byte 26.
std::vector<std::uint8_t> messageFrame(const std::string& uin) {
    std::vector<std::uint8_t> frame{0x2A, 2, 0, 0, 0, 0, 0, 4, 0,
                                    6,    0, 0, 0, 0, 0, 0, 1, 2,
                                    3,    4, 5, 6, 7, 8, 0, 1, static_cast<std::uint8_t>(uin.size())};
    // Appended byte by byte: g++ 12 at -O3 reports a false array-bounds error for a range insert.
    for (const char c : uin + "a chat line of ordinary length")
        frame.push_back(static_cast<std::uint8_t>(c));
    const std::size_t payload = frame.size() - 6;
    frame[4] = static_cast<std::uint8_t>(payload >> 8);
    frame[5] = static_cast<std::uint8_t>(payload);
    return frame;
}

/// The most messages a sender that knew the server's level exactly could send in the run
/// while every packet leaves the level above `threshold`: it sends each packet at the first
/// millisecond that allows it.
std::uint64_t mostAdmitted(std::uint32_t threshold) {
    const RateClassRecord& c = kServerClasses[2];
    std::uint32_t level = c.currentLevel;
    std::uint32_t last = 0;
    std::uint64_t sent = 0;
    for (std::uint32_t t = 0; t < kRunMs; ++t) {
        const std::uint32_t next = nextLevel(c, level, t - last, 1);
        if (averagedLevel(c.windowSize, level, t - last, 1) > threshold) {
            level = next;
            last = t;
            ++sent;
        }
    }
    return sent;
}

struct Scenario {
    const char* name;
    ChatSpeed speed;
    bool boost;
};

void runScenario(const Scenario& scenario) {
    SimulatedClock clock;
    SimulatedTimer timer(clock);
    NullConsole console;
    Settings initial;
    initial.chatSpeedSlow = scenario.speed == ChatSpeed::Slow;
    initial.chatSpeedMedium = scenario.speed == ChatSpeed::Medium;
    initial.chatSpeedFast = scenario.speed == ChatSpeed::Fast;
    SettingsStore settings(initial);
    RateLimiter limiter(clock, settings);
    if (scenario.boost) limiter.enableClass3Boost();
    SendQueue queue(limiter, clock, [](std::string_view) { return true; });
    Pacing pacing(limiter, settings, console, timer, [] { return kChatMembers; });
    Sender sender(queue, limiter, pacing, clock, timer);
    ReplayServer server(clock);

    for (const RateClassRecord& r : kServerClasses)
        limiter.setRateClass(r);
    for (const auto& [key, classId] : kServerMap) {
        limiter.mapSnacToClass(static_cast<std::uint16_t>(key >> 16), static_cast<std::uint16_t>(key),
                               classId);
    }
    pacing.recomputePacing();
    timer.setInterval(pacing.values().tickInterval);
    timer.start();

    std::uint32_t nextDispatch = clock.tickMs() + kDispatcherTickMs;
    std::uint32_t member = 0;
    const std::uint32_t end = kStartTick + kRunMs;
    while (static_cast<std::int32_t>(end - clock.tickMs()) > 0) {
        while (queue.queuedCount() < kQueueDepth) {
            const std::string uin = std::to_string(100000 + member++ % kChatMembers);
            const auto frame = messageFrame(uin);
            queue.enqueueMessagePacket(frame, &server, uin, member);
        }
        if (timer.takeDueTick()) sender.runPass();
        if (static_cast<std::int32_t>(clock.tickMs() - nextDispatch) >= 0) {
            for (const Notice& notice : server.takeNotices())
                pacing.onRateChange(notice.code, notice.record);
            nextDispatch += kDispatcherTickMs;
        }
        // On to the next event: a sender tick or a dispatcher tick, whichever comes first.
        std::uint32_t next = nextDispatch;
        if (timer.isEnabled() && static_cast<std::int32_t>(timer.nextTick() - next) < 0)
            next = timer.nextTick();
        if (static_cast<std::int32_t>(next - clock.tickMs()) > 0) clock.setTick(next);
    }

    const RateClassRecord& messageClass = kServerClasses[2];
    const bool fast = scenario.speed == ChatSpeed::Fast;
    const std::uint32_t threshold =
        admissionThreshold(messageClass, fast ? SpeedMode::Fast : SpeedMode::Medium);
    const double most = static_cast<double>(mostAdmitted(threshold)) / kMinutes;
    const double perMinute = static_cast<double>(server.messages) / kMinutes;
    std::printf("%-7s %-5s %9.2f %8u %8llu %8llu %8llu %10.2f %7.2f %6s\n", scenario.name,
                scenario.boost ? "on" : "off", perMinute, server.lowestLevel,
                static_cast<unsigned long long>(server.belowAlert),
                static_cast<unsigned long long>(server.belowLimit),
                static_cast<unsigned long long>(server.belowDisconnect), most, perMinute / most,
                limiter.class3Boost() ? "on" : "off");
}

void printReplay() {
    std::printf(
        "Flooded chat, %u simulated minutes, %zu members, class 3 (04,06): W 20, clear 5100, alert 5000, "
        "limit 4000, disconnect 3000, max 6000\n",
        kMinutes, kChatMembers);
    std::printf("most/min: a sender that knows the server's level and keeps it above the speed's threshold "
                "(medium: clear+50, fast: alert+50; slow is compared with medium)\n");
    std::printf("%-7s %-5s %9s %8s %8s %8s %8s %10s %7s %6s\n", "speed", "boost", "sent/min", "lowest",
                "<alert", "<limit", "<discon", "most/min", "ratio", "boost@end");
    const Scenario scenarios[] = {
        {"slow", ChatSpeed::Slow, false},     {"slow", ChatSpeed::Slow, true},
        {"medium", ChatSpeed::Medium, false}, {"medium", ChatSpeed::Medium, true},
        {"fast", ChatSpeed::Fast, false},     {"fast", ChatSpeed::Fast, true},
    };
    for (const Scenario& s : scenarios)
        runScenario(s);
    std::printf("\n");
}

class DiscardingConnection : public Connection {
  public:
    void setEvents(ConnectionEvents*) override {}
    void connectTo(const std::string&, std::uint16_t) override {}
    void close() override {}
    bool isOpen() const override { return true; }
    void write(std::span<const std::uint8_t> bytes) override { benchmark::DoNotOptimize(bytes.data()); }
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    std::string peerAddress() const override { return {}; }
    std::uint16_t peerPort() const override { return 0; }
};

/// Enqueue, then takeFirst and addFollowers in bursts of 4 until empty. Argument 0: plain
/// unmapped packets; 1: chat messages of an admitting class, with the member check.
void BM_QueueCostPerPacket(benchmark::State& state) {
    constexpr int kBatch = 64;
    SimulatedClock clock;
    SettingsStore settings;
    RateLimiter limiter(clock, settings);
    SendQueue queue(limiter, clock, [](std::string_view uin) { return !uin.empty(); });
    DiscardingConnection connection;
    const bool messages = state.range(0) == 1;
    if (messages) {
        limiter.setRateClass({3, 2, 0, 0, 0, 0, 6000, 6000, 0, 0});
        limiter.mapSnacToClass(4, 6, 3);
        limiter.setSpeedMode(static_cast<SpeedMode>(1)); // threshold = clear level 0: always admitted
    }
    const auto frame = messageFrame("123456789");
    std::int64_t packets = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            if (messages) {
                queue.enqueueMessagePacket(frame, &connection, "123456789", static_cast<std::uint32_t>(i));
            } else {
                queue.enqueuePacket(frame, &connection);
            }
        }
        while (queue.takeFirst()) {
            queue.addFollowers(4);
            (void)queue.writeBurst();
            queue.finishBurst();
        }
        packets += kBatch;
    }
    state.counters["per_packet"] = benchmark::Counter(
        static_cast<double>(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueCostPerPacket)->Arg(0)->Arg(1);

} // namespace
} // namespace velmora

int main(int argc, char** argv) {
    velmora::printReplay();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
