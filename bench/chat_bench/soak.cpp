// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/chat_bench/soak.h"

#include "bench/chat_bench/chat_members.h"
#include "bench/chat_bench/event_wait.h"
#include "bench/chat_bench/local_chat.h"
#include "bench/chat_bench/process_usage.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

/// When the memory baseline is taken: the program has settled by then.
constexpr std::chrono::minutes kBaselineAt{5};
/// How long after a line is sent the drop comes: the line is on its way to the members then.
constexpr std::chrono::milliseconds kDropAfterSend{500};
/// A dropped bot signs on again after the reconnect period; this is what the wait allows.
constexpr std::chrono::seconds kReconnectWait{300};
/// What a line that met a drop gets to arrive before it is counted as cut by the drop.
constexpr std::chrono::seconds kCutLineWait{10};

// Record of one drop. how holds the word sent to the server ("close" or "reset"). reconnectSeconds
// stays -1 when no sign-on came within kReconnectWait, and runSoak and printFigures read that as
// the bot not coming back.
struct Drop {
    const char* how = "";
    double reconnectSeconds = -1;  ///< from the server's drop to the bot's next sign-on
    std::size_t lineReceivers = 0; ///< members that got the line on its way at the drop
};

// Running tallies of one soak. Every line counted in linesSent ends up in exactly one of
// linesWhole, linesCutByDrop or linesLost. A non-empty problem stops the send loop and marks the
// report incomplete.
struct SoakFigures {
    std::size_t linesSent = 0;
    std::size_t linesWhole = 0;       ///< reached every other member
    std::size_t linesCutByDrop = 0;   ///< on their way when the server dropped the bot
    std::size_t linesLost = 0;        ///< missing some member without a drop: a fault
    std::size_t messagesExpected = 0; ///< lines sent times the other members
    std::size_t messagesDelivered = 0;
    std::vector<Drop> drops;
    std::optional<std::uint64_t> peakAtBaselineKib;
    std::optional<std::uint64_t> peakAtEndKib;
    std::string problem;
};

// Fractional seconds, so two points 1500 ms apart give 1.5.
double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

/// Drops the bot (`how` is "close" or "reset") and waits for its next sign-on.
Drop dropBot(LocalChat& chat, const char* how) {
    Drop drop;
    drop.how = how;
    // The sign-on count is taken before the server is told to drop. A sign-on that comes very soon
    // after the drop still counts as the next one.
    const std::size_t signOns = chat.botSignOns();
    // The time is stamped before the control command goes out, so reconnectSeconds includes the
    // server's own handling of the drop.
    const Clock::time_point droppedAt = Clock::now();
    chat.controlServer(std::string(how) + " " + LocalChat::kBotUin);
    // Events are processed until the count rises or kReconnectWait runs out. On a timeout,
    // reconnectSeconds keeps its -1.
    if (runEventsUntil([&] { return chat.botSignOns() > signOns; }, kReconnectWait))
        drop.reconnectSeconds = secondsBetween(droppedAt, Clock::now());
    return drop;
}

void printFigures(const SoakOptions& options, const SoakFigures& figures) {
    std::printf("\nsoak: %zu members, %lld min, %s\n", options.members,
                static_cast<long long>(options.duration.count()),
                options.speed == ChatSpeed::Fast ? "fast" : "medium");
    std::printf("lines sent %zu: reached every member %zu, cut by a drop %zu, lost without a drop %zu\n",
                figures.linesSent, figures.linesWhole, figures.linesCutByDrop, figures.linesLost);
    std::printf("messages: %zu expected (lines x other members), %zu delivered, %zu missing\n",
                figures.messagesExpected, figures.messagesDelivered,
                figures.messagesExpected - figures.messagesDelivered);
    for (std::size_t i = 0; i < figures.drops.size(); ++i) {
        const Drop& drop = figures.drops[i];
        // The count runs to options.members - 1 because the sender never counts as a receiver of
        // its own line.
        std::printf("drop %zu (%s): line on its way reached %zu of %zu members; ", i + 1, drop.how,
                    drop.lineReceivers, options.members - 1);
        if (drop.reconnectSeconds < 0)
            std::printf("no sign-on within %lld s\n", static_cast<long long>(kReconnectWait.count()));
        else
            std::printf("signed on again %.1f s after the drop\n", drop.reconnectSeconds);
    }
    // The memory line is printed only when both readings exist. The baseline is empty if the run
    // ended before kBaselineAt or every read failed. Growth is computed as signed, so a smaller
    // end figure shows as negative rather than wrapping.
    if (figures.peakAtBaselineKib && figures.peakAtEndKib)
        std::printf(
            "bot's peak memory (VmHWM): %llu KiB at minute %lld, %llu KiB at the end, growth %lld KiB\n",
            static_cast<unsigned long long>(*figures.peakAtBaselineKib),
            static_cast<long long>(kBaselineAt.count()),
            static_cast<unsigned long long>(*figures.peakAtEndKib),
            static_cast<long long>(*figures.peakAtEndKib) -
                static_cast<long long>(*figures.peakAtBaselineKib));
    if (!figures.problem.empty()) std::printf("incomplete: %s\n", figures.problem.c_str());
}

} // namespace

bool runSoak(const SoakOptions& options) {
    SoakFigures figures;
    const std::vector<LocalAccount> accounts = memberAccounts(options.members);
    // The delivery wait grows with the chat: 13 members give 13 times kTimePerMessage per line.
    const auto lineTimeout = kTimePerMessage * static_cast<int>(options.members);
    LocalChat chat;
    std::fprintf(stderr, "[soak] starting oscar-server and velmora-bot\n");
    // When start fails, the bot's log tail is attached and the all-zero figures are still printed,
    // so the report shows why.
    if (auto problem = chat.start(accounts, options.speed, kBotSignOnTimeout)) {
        figures.problem = *problem + "\n" + chat.botLogTail();
        printFigures(options, figures);
        return false;
    }
    ChatMembers members(LocalChat::kBotUin);
    // Join is tried only after a successful sign-on. Any problem here skips the loop but still
    // reaches the memory reading, the sign-off and the report.
    if (auto problem = members.signOn(accounts, chat.loginPort())) figures.problem = *problem;
    if (figures.problem.empty()) {
        if (auto problem = members.join(lineTimeout)) figures.problem = *problem;
    }

    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + options.duration;
    // The run is cut into drops + 1 equal slices, so every drop falls inside it. With 60 min and 4
    // drops, drops come at 12, 24, 36 and 48 min.
    const auto dropEvery = options.duration / (options.drops + 1);
    // nextReport starts at start, so the first progress report follows the first delivered line.
    Clock::time_point nextReport = start;
    while (figures.problem.empty() && Clock::now() < end) {
        // The baseline is taken once, on the first line after minute 5. If the read fails, the
        // optional stays empty and is tried again on the next line.
        if (!figures.peakAtBaselineKib && Clock::now() - start >= kBaselineAt)
            figures.peakAtBaselineKib = readPeakResidentKib(chat.botPid());
        // Senders take turns: line n comes from member n mod members.
        const std::size_t sender = figures.linesSent % options.members;
        const std::string text = "soak line " + std::to_string(figures.linesSent + 1);
        const auto line = members.send(sender, text);
        if (!line) {
            figures.problem = "member " + std::to_string(sender + 1) + " could not send";
            break;
        }
        ++figures.linesSent;
        figures.messagesExpected += options.members - 1;

        // Drop k is due once the elapsed time reaches k slices. It is checked only right after a
        // send, so every drop meets a line on its way.
        const bool dropNow = static_cast<int>(figures.drops.size()) < options.drops &&
                             Clock::now() - start >= dropEvery * static_cast<int>(figures.drops.size() + 1);
        if (dropNow) {
            // Waiting kDropAfterSend first lets the line be part-way delivered when the bot is
            // cut.
            runEventsFor(kDropAfterSend);
            // Drops alternate by index: 0 and 2 close, 1 and 3 reset.
            Drop drop = dropBot(chat, figures.drops.size() % 2 == 0 ? "close" : "reset");
            // Delivery is awaited only after the reconnect wait, with the short kCutLineWait. A
            // line that still reached all the others counts as whole, not cut.
            drop.lineReceivers = members.awaitDelivery(*line, kCutLineWait).receivers;
            figures.messagesDelivered += drop.lineReceivers;
            if (drop.lineReceivers + 1 == options.members)
                ++figures.linesWhole;
            else
                ++figures.linesCutByDrop;
            const bool back = drop.reconnectSeconds >= 0;
            figures.drops.push_back(drop);
            std::fprintf(
                stderr, "[soak] drop %zu (%s): %s\n", figures.drops.size(), drop.how,
                back ? ("signed on again after " + std::to_string(drop.reconnectSeconds) + " s").c_str()
                     : "no sign-on");
            // Setting problem ends the loop at its next check. The continue skips the regular
            // delivery wait for this line.
            if (!back) figures.problem = "the bot did not sign on again after a drop\n" + chat.botLogTail();
            continue;
        }
        const auto delivery = members.awaitDelivery(*line, lineTimeout);
        figures.messagesDelivered += delivery.receivers;
        if (delivery.receivers + 1 == options.members) {
            ++figures.linesWhole;
        } else {
            ++figures.linesLost;
            std::fprintf(stderr, "[soak] \"%s\" reached %zu of %zu members\n", text.c_str(),
                         delivery.receivers, options.members - 1);
        }
        if (Clock::now() >= nextReport) {
            std::fprintf(stderr, "[soak] minute %lld: %zu lines sent, %zu whole\n",
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count()),
                         figures.linesSent, figures.linesWhole);
            // The report time moves on by a fixed minute rather than from now. After a long stall,
            // reports fire on consecutive lines until it catches up.
            nextReport += std::chrono::minutes(1);
        }
    }
    // The end reading happens whether the loop stopped on time or on a problem. It is empty if the
    // bot's status can no longer be read.
    figures.peakAtEndKib = readPeakResidentKib(chat.botPid());
    // A bot that ended replaces any earlier problem text.
    if (!chat.botRunning()) figures.problem = "velmora-bot ended during the run\n" + chat.botLogTail();
    members.signOff();
    printFigures(options, figures);
    // Lines cut by a drop do not fail the run. Any problem or any line lost without a drop does.
    return figures.problem.empty() && figures.linesLost == 0;
}

} // namespace velmora
