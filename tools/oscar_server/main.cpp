// SPDX-License-Identifier: GPL-3.0-or-later
// oscar-server: a local OSCAR server on 127.0.0.1 for demos and tests. Prints "login-port N"
// and "bos-port N" once both ports are open, then one line per event, all on stdout. Reads
// control lines on stdin: "notify UIN plain|prefixed CODE [CLASS]", "close UIN" and "reset UIN"
// (end that UIN's BOS connection in order or with a reset), and "stop".
#include "app/headless/stdin_line_reader.h"
#include "app/headless/stop_signal_notifier.h"
#include "app/qt_platform/qt_clock.h"
#include "tools/oscar_server/oscar_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <sstream>

namespace {

using namespace velmora;

// Flushes after every line so that a process reading stdout through a pipe sees each event, such
// as the "login-port" line, as soon as it is printed, not when a buffer fills.
void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// An option that is not given yields 0, which lets the server take any free port. A value that is
// not an unsigned number, or is above 65535 (for example "70000"), yields nothing, and main then
// exits with 2.
std::optional<std::uint16_t> portOption(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return std::uint16_t{0};
    bool ok = false;
    const uint port = parser.value(name).toUInt(&ok);
    if (!ok || port > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

/// Handles one control line; false when it is not understood.
bool runControl(const std::string& line, OscarServer& server) {
    std::istringstream words(line);
    std::string command, uin, form;
    unsigned code = 0;
    // Class 3 is the default both when the class word is missing and when it cannot be read. This
    // matches the default of OscarServer::sendRateNotice.
    unsigned classId = 3;
    words >> command;
    if (command == "stop") {
        // Returns before reading any more words, so trailing words after "stop" are ignored.
        QCoreApplication::quit();
        return true;
    }
    if (command == "close" || command == "reset") {
        // A close or reset without a UIN is not understood. An unknown UIN counts as understood
        // and only gets its own message.
        if (!(words >> uin)) return false;
        if (!server.dropConnection(uin, command == "reset" ? ConnectionDrop::Reset : ConnectionDrop::Close))
            printLine("control: " + uin + " is not online");
        return true;
    }
    if (command != "notify") return false;
    // The words are read in order: UIN, form, then code. If any of them is missing or the code is
    // not a number, the stream fails and the check below rejects the line.
    words >> uin >> form >> code;
    // A code above 0xFFFF is rejected here rather than cut down by the cast to 16 bits.
    if (!words || (form != "plain" && form != "prefixed") || code > 0xFFFF) return false;
    // A failed read stores 0 in classId, so the default of 3 has to be put back when the optional
    // class is absent.
    if (!(words >> classId)) classId = 3;
    const auto noticeForm = form == "plain" ? RateNoticeForm::Plain : RateNoticeForm::Prefixed;
    // A false result means the UIN has no session or the class is unknown; the line still counts
    // as understood.
    if (!server.sendRateNotice(uin, static_cast<std::uint16_t>(code), noticeForm,
                               static_cast<std::uint16_t>(classId)))
        printLine("control: " + uin + " is not online or has no class " + std::to_string(classId));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Local OSCAR server for demos and tests (127.0.0.1 only).");
    parser.addHelpOption();
    parser.addOptions({
        {"accounts", "Accounts file: lines uin:password[:nick] and list OWNER CONTACT [ALIAS].", "file"},
        {"account", "One account uin:password[:nick]; may be repeated.", "spec"},
        {"login-port", "Login port (0, the default, takes a free one).", "port"},
        {"bos-port", "BOS port (0, the default, takes a free one).", "port"},
        {"misbehave",
         "Fault to act out: bad-start-byte, truncated-frame, byte-pauses, huge-length, flood, no-keepalive, "
         "silent, message-flood, reset.",
         "mode"},
        {"misbehave-stage",
         "Connection that misbehaves: login or bos (bos is the default for no-keepalive, message-flood and "
         "reset, login for the others).",
         "stage"},
        {"byte-pause-ms", "Pause after each byte for byte-pauses (default 50).", "ms"},
        {"flood-frames", "Frames of a flood (default 100000).", "count"},
        {"flood-sender", "UIN a message flood comes from (default 10003).", "uin"},
        {"login-close-delay-ms", "How long a login connection stays open after the reply (default 10000).",
         "ms"},
    });
    // Handles --help and unknown options itself and ends the process for them, before any of the
    // checks below run.
    parser.process(app);

    AccountBook accounts;
    // Problems inside the accounts file are only reported and start-up goes on. An unreadable
    // file, like a bad --account, ends with exit code 2.
    if (parser.isSet("accounts")) {
        QFile file(parser.value("accounts"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "oscar-server: cannot read %s\n", qPrintable(parser.value("accounts")));
            return 2;
        }
        const QByteArray text = file.readAll();
        for (const std::string& problem :
             loadAccounts(std::string_view(text.constData(), text.size()), accounts))
            std::fprintf(stderr, "oscar-server: %s: %s\n", qPrintable(parser.value("accounts")),
                         problem.c_str());
    }
    // These are added after the file, and AccountBook::add replaces an entry with the same UIN. So
    // an --account value overrides the file's line for that UIN.
    for (const QString& spec : parser.values("account")) {
        auto account = parseAccountSpec(spec.toStdString());
        if (!account) {
            std::fprintf(stderr, "oscar-server: not an account (uin:password[:nick]): %s\n",
                         qPrintable(spec));
            return 2;
        }
        accounts.add(std::move(*account));
    }

    MisbehaviourPlan plan;
    if (parser.isSet("misbehave")) {
        const auto mode = parseMisbehaviour(parser.value("misbehave").toStdString());
        // An unset --misbehave-stage reads as an empty name and parses to nothing. That is only an
        // error when the option was actually given.
        const auto stage = parseMisbehaviourStage(parser.value("misbehave-stage").toStdString());
        if (!mode || (parser.isSet("misbehave-stage") && !stage)) {
            std::fprintf(stderr, "oscar-server: unknown --misbehave or --misbehave-stage value\n");
            return 2;
        }
        plan.mode = *mode;
        const bool bosOnly = *mode == Misbehaviour::NoKeepAliveAnswer ||
                             *mode == Misbehaviour::MessageFlood || *mode == Misbehaviour::Reset;
        // Without an explicit stage, no-keepalive, message-flood and reset default to the BOS
        // connection and every other mode to the login one. Example: "--misbehave flood" gives
        // Login.
        plan.stage = stage.value_or(bosOnly ? MisbehaviourStage::Bos : MisbehaviourStage::Login);
        // The pause, frame count and sender options are read only inside this branch, so without
        // --misbehave they have no effect.
        if (parser.isSet("byte-pause-ms"))
            plan.bytePause = std::chrono::milliseconds(parser.value("byte-pause-ms").toUInt());
        if (parser.isSet("flood-frames")) plan.floodFrames = parser.value("flood-frames").toUInt();
        if (parser.isSet("flood-sender")) plan.floodSender = parser.value("flood-sender").toStdString();
    }

    ServerOptions options;
    const auto loginPort = portOption(parser, "login-port");
    const auto bosPort = portOption(parser, "bos-port");
    if (!loginPort || !bosPort) {
        std::fprintf(stderr, "oscar-server: a port must be a number from 0 to 65535\n");
        return 2;
    }
    options.loginPort = *loginPort;
    options.bosPort = *bosPort;
    if (parser.isSet("login-close-delay-ms"))
        options.loginCloseDelay = std::chrono::milliseconds(parser.value("login-close-delay-ms").toUInt());

    QtClock clock;
    // The server takes over the account book, and its event lines go to stdout through printLine,
    // interleaved with the control messages.
    OscarServer server(std::move(accounts), clock, printLine);
    // Set before listen, so every connection accepted later acts out this plan.
    server.setMisbehaviour(plan);
    // Exit code 1 is kept for a port that cannot be opened, apart from 2 for bad arguments.
    if (const auto problem = server.listen(options)) {
        std::fprintf(stderr, "oscar-server: %s\n", problem->c_str());
        return 1;
    }
    // Printed only after both ports are open. With port 0 these lines carry the ports the system
    // actually chose.
    printLine("login-port " + std::to_string(server.loginPort()));
    printLine("bos-port " + std::to_string(server.bosPort()));

    // The notifier and the reader below are only alive until exec returns, so they stay active for
    // the whole event loop.
    const StopSignalNotifier stopSignals([] {
        printLine("stopping");
        QCoreApplication::quit();
    });
    // A closed standard input leaves the server running: tests and services start it without one.
    const StdinLineReader control(
        [&server](const std::string& line) {
            // Empty lines are ignored without a message; every other line that runControl rejects
            // is echoed back as not understood.
            if (!line.empty() && !runControl(line, server)) printLine("control: not understood: " + line);
        },
        nullptr);
    return QCoreApplication::exec();
}
