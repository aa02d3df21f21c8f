// SPDX-License-Identifier: GPL-3.0-or-later
// The oscar-server executable as tests and demos start it: ports on stdout, control lines on
// stdin, an orderly stop on SIGTERM.
#include "tools/scripted_user/scripted_user.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

namespace velmora {
namespace {

using namespace std::chrono_literals;
// The bound in milliseconds for each wait on the server process.
constexpr int kWaitMs = 5000;

/// Reads stdout lines until one starts with `prefix`; the whole line, or empty at the deadline.
std::string readLineStartingWith(QProcess& process, const std::string& prefix, std::string& seen) {
    // One deadline covers the whole search. Every line read is appended to seen, so a failure can
    // print the output so far.
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            const std::string line = process.readLine().trimmed().toStdString();
            seen += line + "\n";
            // rfind from position 0 matches only at the start of the line.
            if (line.rfind(prefix, 0) == 0) return line;
        }
        // The wait is kept at 1 ms or more, because Qt takes -1 to mean waiting with no timeout.
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return {};
}

TEST(OscarServerProcess, PrintsPortsObeysControlLinesAndStopsOnSigterm) {
    QProcess server;
    server.start(VELMORA_OSCAR_SERVER_BINARY, {"--account", "10001:alpha:Alice"});
    ASSERT_TRUE(server.waitForStarted(kWaitMs)) << "awaited the server process start";
    std::string seen;
    const std::string loginLine = readLineStartingWith(server, "login-port ", seen);
    ASSERT_FALSE(loginLine.empty()) << "awaited \"login-port N\"; stdout so far:\n" << seen;
    // Skips the 11 characters of "login-port " to reach the number.
    const auto port = static_cast<std::uint16_t>(std::stoi(loginLine.substr(11)));

    ScriptedUser alice("10001", "alpha");
    const LoginResult login = alice.login("127.0.0.1", port, 5s);
    ASSERT_EQ(login.status, LoginStatus::SignedOn) << login.detail;

    // A control line on stdin makes the server send the signed-on user a notification. The checks
    // below assert its prefixed flag and code 2.
    server.write("notify 10001 prefixed 2\n");
    const auto notice = alice.waitForRateChange(5s);
    ASSERT_TRUE(notice) << "awaited the notification asked for on stdin";
    EXPECT_TRUE(notice->prefixed);
    EXPECT_EQ(notice->code, 2);

    server.terminate(); // SIGTERM
    ASSERT_TRUE(server.waitForFinished(kWaitMs)) << "awaited the exit after SIGTERM";
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    // Output printed during shutdown is read after exit, so the "stopping" line can be found.
    seen += server.readAllStandardOutput().toStdString();
    EXPECT_NE(seen.find("stopping"), std::string::npos) << seen;
    EXPECT_TRUE(alice.waitForDisconnect(5s)) << "awaited the user's disconnect";
}

} // namespace
} // namespace velmora
