// SPDX-License-Identifier: GPL-3.0-or-later
// chat_bench: the whole chain end to end on 127.0.0.1. oscar-server and velmora-bot run as
// their own processes, the chat members are scripted users in this process. Per chat size and
// chat speed: the time from a member's line until the last other member has it, the bot's CPU
// time per relayed message and its peak memory; once, the CPU of a signed-on bot left idle.
// The relay is paced by the rate limiter (a line to N members is N - 1 messages of the
// outgoing-message class), so latencies of seconds are the design, not a fault. A soak mode runs
// one chat for an hour or more while the server drops the bot now and then. Linux only:
// the bot's CPU and memory come from /proc.
#include "bench/chat_bench/chat_members.h"
#include "bench/chat_bench/event_wait.h"
#include "bench/chat_bench/local_chat.h"
#include "bench/chat_bench/process_usage.h"
#include "bench/chat_bench/soak.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Milliseconds = std::chrono::milliseconds;

/// What the waits below allow on top of kTimePerMessage per message.
constexpr Milliseconds kTimeMargin{30'000};

struct BenchOptions {
    std::vector<std::size_t> memberCounts{2, 5, 13};
    std::vector<ChatSpeed> speeds{ChatSpeed::Medium, ChatSpeed::Fast};
    int lines = 3;
    int idleSeconds = 60;
    /// Set when a soak replaces the runs above.
    std::optional<SoakOptions> soak;
};

/// The bot's CPU time so far, two ways: the whole process in clock ticks (user + system, all
/// threads ever), and its live threads to the nanosecond.
struct CpuSample {
    std::optional<double> processSeconds;
    std::optional<double> threadSeconds;
};

CpuSample sampleCpu(std::int64_t pid) { return {readCpuSeconds(pid), readThreadCpuSeconds(pid)}; }

/// CPU seconds from `before` to `after`.
struct CpuUse {
    double processSeconds = 0;
    double threadSeconds = 0;
};

CpuUse cpuBetween(const CpuSample& before, const CpuSample& after) {
    CpuUse use;
    if (before.processSeconds && after.processSeconds)
        use.processSeconds = *after.processSeconds - *before.processSeconds;
    if (before.threadSeconds && after.threadSeconds)
        use.threadSeconds = *after.threadSeconds - *before.threadSeconds;
    return use;
}

/// What one chat size at one speed gave.
struct RunResult {
    std::size_t members = 0;
    ChatSpeed speed = ChatSpeed::Medium;
    std::vector<double> latenciesMs;      ///< one per delivered line, in sending order
    std::size_t relayedMessages = 0;      ///< delivered lines times the other members
    CpuUse relayCpu;                      ///< the bot's, from the first line to the last delivery
    double relaySeconds = 0;              ///< wall time of the same span
    std::optional<std::uint64_t> peakKib; ///< the bot's VmHWM at the end of the run
    double joinSeconds = 0;               ///< from the members' "/in" to the last greeting
    std::optional<CpuUse> idleCpu;        ///< over the idle period, when this run measured it
    std::string problem;                  ///< empty when the run went through
};

const char* speedName(ChatSpeed speed) {
    switch (speed) {
    case ChatSpeed::Slow:
        return "slow";
    case ChatSpeed::Medium:
        return "medium";
    case ChatSpeed::Fast:
        return "fast";
    }
    return "?";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void progress(const RunResult& run, const std::string& text) {
    std::fprintf(stderr, "[%s, %zu members] %s\n", speedName(run.speed), run.members, text.c_str());
}

/// One fresh server and bot: members sign on and join, optionally sit idle, then send `lines`
/// lines one after the other, each waited for until every other member has it.
RunResult runChat(std::size_t memberCount, ChatSpeed speed, int lines, int idleSeconds) {
    RunResult run;
    run.members = memberCount;
    run.speed = speed;
    const std::vector<LocalAccount> accounts = memberAccounts(memberCount);
    const auto messages = static_cast<int>(memberCount);

    LocalChat chat;
    progress(run, "starting oscar-server and velmora-bot");
    if (auto problem = chat.start(accounts, speed, kBotSignOnTimeout)) {
        run.problem = *problem + "\n" + chat.botLogTail();
        return run;
    }
    ChatMembers members(LocalChat::kBotUin);
    if (auto problem = members.signOn(accounts, chat.loginPort())) {
        run.problem = *problem;
        return run;
    }
    progress(run, "members joining");
    const auto joinStart = std::chrono::steady_clock::now();
    if (auto problem = members.join(kTimeMargin + kTimePerMessage * messages)) {
        run.problem = *problem;
        return run;
    }
    run.joinSeconds = secondsSince(joinStart);

    const std::int64_t pid = chat.botPid();
    if (idleSeconds > 0) {
        progress(run, "idle for " + std::to_string(idleSeconds) + " s");
        const CpuSample before = sampleCpu(pid);
        runEventsFor(std::chrono::seconds(idleSeconds));
        run.idleCpu = cpuBetween(before, sampleCpu(pid));
    }

    progress(run, "relaying " + std::to_string(lines) + " lines");
    const CpuSample cpuBefore = sampleCpu(pid);
    const auto relayStart = std::chrono::steady_clock::now();
    for (int line = 0; line < lines; ++line) {
        const std::size_t sender = static_cast<std::size_t>(line) % memberCount;
        const std::string text = "bench line " + std::to_string(line + 1);
        const auto latency = members.relayLine(sender, text, kTimeMargin + kTimePerMessage * messages);
        if (!latency) {
            run.problem = "\"" + text + "\" did not reach every member in time";
            break;
        }
        run.latenciesMs.push_back(static_cast<double>(latency->count()) / 1000.0);
        progress(run, text + ": " + std::to_string(run.latenciesMs.back()) + " ms");
        run.relayedMessages += memberCount - 1;
    }
    run.relayCpu = cpuBetween(cpuBefore, sampleCpu(pid));
    run.relaySeconds = secondsSince(relayStart);
    run.peakKib = readPeakResidentKib(pid);
    if (!chat.botRunning()) run.problem = "velmora-bot ended during the run\n" + chat.botLogTail();
    members.signOff();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// Milliseconds of CPU per relayed message.
double perMessageMs(double cpuSeconds, const RunResult& run) {
    return run.relayedMessages ? cpuSeconds * 1000.0 / static_cast<double>(run.relayedMessages) : 0;
}

/// The bot's thread CPU per relayed message beyond what it spends idle over the same time: the
/// relay is paced to seconds per message, so the idle timers' work is most of the gross figure.
double aboveIdleMsPerMessage(const RunResult& run, double idleCpuPerSecond) {
    return perMessageMs(run.relayCpu.threadSeconds - idleCpuPerSecond * run.relaySeconds, run);
}

void printTable(const std::vector<RunResult>& runs, std::optional<double> idleCpuPerSecond) {
    std::printf("\n%-7s %7s %5s %5s %9s %9s %9s %11s %11s %11s %9s %7s\n", "speed", "members", "lines",
                "msgs", "min ms", "median ms", "max ms", "CPU/msg ms", "thr ms/msg", "above idle", "peak KiB",
                "join s");
    for (const RunResult& run : runs) {
        std::printf("%-7s %7zu %5zu %5zu", speedName(run.speed), run.members, run.latenciesMs.size(),
                    run.relayedMessages);
        if (run.latenciesMs.empty()) {
            std::printf("  failed: %s\n", run.problem.c_str());
            continue;
        }
        const auto [low, high] = std::minmax_element(run.latenciesMs.begin(), run.latenciesMs.end());
        std::printf(" %9.0f %9.0f %9.0f %11.2f %11.3f", *low, median(run.latenciesMs), *high,
                    perMessageMs(run.relayCpu.processSeconds, run),
                    perMessageMs(run.relayCpu.threadSeconds, run));
        if (idleCpuPerSecond)
            std::printf(" %11.3f", aboveIdleMsPerMessage(run, *idleCpuPerSecond));
        else
            std::printf(" %11s", "-");
        std::printf(" %9llu %7.1f\n", static_cast<unsigned long long>(run.peakKib.value_or(0)),
                    run.joinSeconds);
        if (!run.problem.empty()) std::printf("        incomplete: %s\n", run.problem.c_str());
    }
    std::printf(
        "latency: from a member's line until the last other member has it relayed\n"
        "CPU/msg: the bot's user+system time (/proc/PID/stat, steps of %.0f ms) over the relay phase, "
        "its idle work included, per relayed message\n"
        "thr ms/msg: the same from the bot's live threads' nanosecond accounting "
        "(/proc/PID/task/*/schedstat)\n"
        "above idle: thr ms/msg less the idle threads' CPU rate (below) over the relay's wall time\n"
        "peak: the bot's VmHWM; join: from the members' /in until the last greeting\n",
        cpuTickSeconds() * 1000.0);
}

/// Fast against medium for every chat size run at both speeds.
void printRatios(const std::vector<RunResult>& runs, std::optional<double> idleCpuPerSecond) {
    std::map<std::size_t, std::map<ChatSpeed, const RunResult*>> bySize;
    for (const RunResult& run : runs)
        if (!run.latenciesMs.empty()) bySize[run.members][run.speed] = &run;
    for (const auto& [members, bySpeed] : bySize) {
        if (!bySpeed.contains(ChatSpeed::Medium) || !bySpeed.contains(ChatSpeed::Fast)) continue;
        const RunResult& medium = *bySpeed.at(ChatSpeed::Medium);
        const RunResult& fast = *bySpeed.at(ChatSpeed::Fast);
        std::printf("%zu members, fast / medium: median latency %.2f, max latency %.2f", members,
                    median(fast.latenciesMs) / median(medium.latenciesMs),
                    *std::max_element(fast.latenciesMs.begin(), fast.latenciesMs.end()) /
                        *std::max_element(medium.latenciesMs.begin(), medium.latenciesMs.end()));
        if (medium.relayCpu.threadSeconds > 0)
            std::printf(", thread CPU per message %.2f",
                        perMessageMs(fast.relayCpu.threadSeconds, fast) /
                            perMessageMs(medium.relayCpu.threadSeconds, medium));
        if (idleCpuPerSecond && aboveIdleMsPerMessage(medium, *idleCpuPerSecond) > 0)
            std::printf(", above idle %.2f", aboveIdleMsPerMessage(fast, *idleCpuPerSecond) /
                                                 aboveIdleMsPerMessage(medium, *idleCpuPerSecond));
        std::printf("\n");
    }
}

void printIdle(const RunResult& run, int idleSeconds) {
    if (!run.idleCpu) return;
    const double seconds = idleSeconds;
    std::printf(
        "idle: signed-on bot with %zu members in the chat, no traffic for %d s: %.2f s CPU by /proc/PID/stat "
        "(%.3f %% of one core), %.4f s by its threads (%.4f %%)\n",
        run.members, idleSeconds, run.idleCpu->processSeconds, run.idleCpu->processSeconds * 100.0 / seconds,
        run.idleCpu->threadSeconds, run.idleCpu->threadSeconds * 100.0 / seconds);
}

template <typename T, typename Parse>
std::optional<std::vector<T>> parseList(const QString& text, Parse parse) {
    std::vector<T> values;
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const std::optional<T> value = parse(item.trimmed());
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    if (values.empty()) return std::nullopt;
    return values;
}

std::optional<BenchOptions> parseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "End-to-end chat relay benchmark: oscar-server, velmora-bot and scripted "
        "members on 127.0.0.1.");
    parser.addHelpOption();
    parser.addOptions({
        {"members", "Chat sizes to run, comma-separated (default 2,5,13; at least 2).", "list"},
        {"speeds", "Chat speeds to run: medium, fast (default both).", "list"},
        {"lines", "Lines sent per run, round robin over the members (default 3).", "count"},
        {"idle-seconds", "Idle period measured once, in the first run (default 60; 0 skips it).", "seconds"},
        {"soak-minutes",
         "Instead of the runs: one chat of the first size (default 13) at the first speed, lines at the "
         "rate limit for this long, while the server drops the bot now and then.",
         "minutes"},
        {"soak-drops", "Drops of the bot during a soak, closes and resets in turn (default 4).", "count"},
    });
    parser.process(app);
    BenchOptions options;
    if (parser.isSet("members")) {
        const auto counts = parseList<std::size_t>(parser.value("members"), [](const QString& item) {
            bool ok = false;
            const uint count = item.toUInt(&ok);
            return ok && count >= 2 && count <= 100 ? std::optional<std::size_t>(count) : std::nullopt;
        });
        if (!counts) return std::nullopt;
        options.memberCounts = *counts;
    }
    if (parser.isSet("speeds")) {
        const auto speeds = parseList<ChatSpeed>(parser.value("speeds"), [](const QString& item) {
            if (item == "medium") return std::optional(ChatSpeed::Medium);
            if (item == "fast") return std::optional(ChatSpeed::Fast);
            return std::optional<ChatSpeed>();
        });
        if (!speeds) return std::nullopt;
        options.speeds = *speeds;
    }
    bool ok = true;
    if (parser.isSet("lines")) options.lines = parser.value("lines").toInt(&ok);
    if (!ok || options.lines < 1 || options.lines > 1000) return std::nullopt;
    if (parser.isSet("idle-seconds")) options.idleSeconds = parser.value("idle-seconds").toInt(&ok);
    if (!ok || options.idleSeconds < 0 || options.idleSeconds > 3600) return std::nullopt;
    if (parser.isSet("soak-minutes")) {
        SoakOptions soak;
        soak.duration = std::chrono::minutes(parser.value("soak-minutes").toInt(&ok));
        if (!ok || soak.duration.count() < 1 || soak.duration.count() > 24 * 60) return std::nullopt;
        if (parser.isSet("soak-drops")) soak.drops = parser.value("soak-drops").toInt(&ok);
        if (!ok || soak.drops < 0 || soak.drops > 100) return std::nullopt;
        if (parser.isSet("members")) soak.members = options.memberCounts.front();
        soak.speed = options.speeds.front();
        options.soak = soak;
    }
    return options;
}

} // namespace
} // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    QCoreApplication app(argc, argv);
    const auto options = parseOptions(app);
    if (!options) {
        std::fprintf(stderr, "chat_bench: bad option value; see --help\n");
        return 2;
    }
    if (options->soak) return runSoak(*options->soak) ? 0 : 1;
    std::vector<RunResult> runs;
    for (const std::size_t members : options->memberCounts)
        for (const ChatSpeed speed : options->speeds)
            runs.push_back(runChat(members, speed, options->lines, runs.empty() ? options->idleSeconds : 0));

    const RunResult& first = runs.front();
    const std::optional<double> idleCpuPerSecond =
        first.idleCpu ? std::optional(first.idleCpu->threadSeconds / options->idleSeconds) : std::nullopt;
    printTable(runs, idleCpuPerSecond);
    printRatios(runs, idleCpuPerSecond);
    printIdle(first, options->idleSeconds);
    const bool allDone =
        std::all_of(runs.begin(), runs.end(), [](const RunResult& run) { return run.problem.empty(); });
    return allDone ? 0 : 1;
}
