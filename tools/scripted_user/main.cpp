// SPDX-License-Identifier: GPL-3.0-or-later
// icq-user: a scriptable ICQ user on the command line. Logs in, sends every line of standard
// input as an instant message ("uin text", or plain lines to a default recipient), and prints
// every received message as "<sender>: <text>" on stdout (UTF-8). Status goes to stderr.
#include "app/headless/stdin_line_reader.h"
#include "app/headless/stop_signal_notifier.h"
#include "app/qt_platform/text_codec.h"
#include "tools/scripted_user/scripted_user.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

using namespace velmora;

void printMessage(const ReceivedMessage& message) {
    // Only the text is converted from Windows-1251 to UTF-8; the sender UIN is written as it was
    // received.
    const std::string line = message.sender + ": " + cp1251ToUtf8(message.text) + "\n";
    std::fputs(line.c_str(), stdout);
    // Flushed after each message, so a process reading the pipe sees every line as it arrives
    // rather than when a buffer fills.
    std::fflush(stdout);
}

void report(const std::string& line) { std::fprintf(stderr, "icq-user: %s\n", line.c_str()); }

/// Sends one input line; `recipient` is the default one, or empty when each line names its own.
void sendLine(ScriptedUser& user, const std::string& line, const std::string& recipient,
              TextEncoding encoding) {
    if (line.empty()) return;
    std::string to = recipient;
    std::string text = line;
    // An empty line sends nothing and reports nothing. Without a default recipient, the line is
    // split at its first space: "12345 hello there" goes to 12345 as "hello there". With a default
    // recipient, the whole line is text, even when it starts with a UIN.
    if (to.empty()) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            report("no text after the UIN: " + line);
            return;
        }
        to = line.substr(0, space);
        text = line.substr(space + 1);
    }
    // The input is UTF-8 and is converted to Windows-1251 first. sendMessage returns no request id
    // when the user is not signed on or the message cannot be encoded, for example a recipient
    // longer than 255 bytes or a text that overflows one frame.
    if (!user.sendMessage(to, utf8ToCp1251(text), encoding))
        report("not sent (not signed on, or too long): " + line);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A scriptable ICQ user: stdin lines out as messages, messages in on stdout.");
    parser.addHelpOption();
    parser.addPositionalArgument("host", "Login server host.");
    parser.addPositionalArgument("port", "Login server port.");
    parser.addPositionalArgument("uin", "Own UIN.");
    parser.addPositionalArgument("password", "Own password.");
    parser.addPositionalArgument("recipient", "Default recipient: then every line is plain text for it.",
                                 "[recipient]");
    parser.addOptions({
        {"ucs2", "Send texts as UCS-2 instead of Windows-1251."},
        {"exit-on-eof", "Sign off and exit when standard input ends."},
        {"login-timeout-ms", "Give up the login after this long (default 10000).", "ms"},
    });
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    bool portOk = false;
    // The port is parsed only when at least four arguments exist. A port outside 1 to 65535, or an
    // argument count other than 4 or 5, prints the help and exits with code 2.
    const uint port = args.size() >= 4 ? args[1].toUInt(&portOk) : 0;
    if (args.size() < 4 || args.size() > 5 || !portOk || port == 0 || port > 0xFFFF) parser.showHelp(2);

    const std::string recipient = args.size() == 5 ? args[4].toStdString() : std::string();
    const TextEncoding encoding = parser.isSet("ucs2") ? TextEncoding::Ucs2 : TextEncoding::Cp1251;
    const auto loginTimeout = std::chrono::milliseconds(
        parser.isSet("login-timeout-ms") ? parser.value("login-timeout-ms").toUInt() : 10'000U);

    // The password goes to the server as Windows-1251 bytes, like every other text.
    ScriptedUser user(args[2].toStdString(), utf8ToCp1251(args[3].toStdString()));
    user.setMessageHandler(printMessage);
    // login blocks in a nested event loop until sign-on or failure, before the main loop ever
    // runs.
    const LoginResult login =
        user.login(args[0].toStdString(), static_cast<std::uint16_t>(port), loginTimeout);
    if (login.status != LoginStatus::SignedOn) {
        report(
            "login failed: " + login.detail +
            (login.status == LoginStatus::Refused ? " (code " + std::to_string(login.errorCode) + ")" : ""));
        return 1;
    }
    report("signed on as " + user.uin());

    bool signingOff = false;
    // signingOff tells a requested sign-off (exit code 0) from a drop by the server (exit code 1);
    // both arrive through this handler.
    user.setDisconnectHandler([&signingOff] {
        if (!signingOff) report("disconnected by the server");
        QCoreApplication::exit(signingOff ? 0 : 1);
    });
    // On a stop signal, the sign-off frame is queued and the main loop quits at once, without
    // waiting for the disconnect.
    const StopSignalNotifier stopSignals([&user] {
        user.signOff();
        QCoreApplication::quit();
    });
    const bool exitOnEof = parser.isSet("exit-on-eof");
    const StdinLineReader input([&](const std::string& line) { sendLine(user, line, recipient, encoding); },
                                [&user, &signingOff, exitOnEof] {
                                    if (!exitOnEof) return;
                                    signingOff = true;
                                    user.signOff(); // the disconnect ends the program
                                });
    return QCoreApplication::exec();
}
