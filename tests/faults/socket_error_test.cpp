// SPDX-License-Identifier: GPL-3.0-or-later
// No server at the login port: the failed connect is a socket error with its console lines,
// and the session is started again every reconnectPeriodSec until the server is there.
#include "faults/fault_rig.h"

#include <QHostAddress>
#include <QTcpServer>

namespace velmora::test {
namespace {

class SocketErrorFaults : public FaultRig {
  protected:
    /// A port on 127.0.0.1 that nothing listens on right now.
    static std::uint16_t freePort() {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
        return probe.serverPort();
    }
};

TEST_F(SocketErrorFaults, RefusedConnectIsReportedAndRetriedUntilTheServerListens) {
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    ASSERT_NO_FATAL_FAILURE(startProgram(port));
    connect();
    ASSERT_TRUE(waitForLine(line::kNoAnswer, 2, kFaultWait)) << "awaited two refused connects\n"
                                                             << consoleDump();

    // The error's lines (a refused connect has no code line of its own), then the delayed retry.
    const auto error = indexOf(line::kSocketError);
    ASSERT_TRUE(error) << consoleDump();
    EXPECT_EQ(indexOf(line::kDisconnecting), *error + 1);
    EXPECT_EQ(indexOf(line::kNoAnswer), *error + 2);
    EXPECT_EQ(indexOf(line::kStopped), *error + 3);
    const auto retryAfter = msBetween(line::kNoAnswer, line::kNoAnswer);
    ASSERT_TRUE(retryAfter);
    EXPECT_GE(*retryAfter, kRelaxedTimings.reconnectPeriodSec * 1000 - 100)
        << "retried after the reconnect period";

    ASSERT_TRUE(listenServer({.loginPort = port}));
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    EXPECT_EQ(countLines(line::kConnected), 2U) << "login and BOS, once the server was there";
    report("refused connect: retried every " + std::to_string(*retryAfter) + " ms; signed on " +
           std::to_string(
               msBetween(line::kSocketError, line::kWelcome, countLines(line::kSocketError)).value_or(-1)) +
           " ms after the last refusal");
}

} // namespace
} // namespace velmora::test
