// SPDX-License-Identifier: GPL-3.0-or-later
// A server that stops in the middle of a frame, announces a payload it never sends, leaves the
// keep-alive probe unanswered or resets the connection: the program holds at most the one
// unfinished frame, writes no line of its own (a closed or reset connection is no socket error),
// and starts the session again when the login or the keep-alive probe is not answered in time,
// or the reconnect period after a signed-on connection was lost.
#include "faults/fault_rig.h"
#include "faults/process_memory.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace velmora::test {
namespace {

/// Growth of the resident set across one fault that the program may show: its reads, its
/// queue and the server's buffers are far below this; a buffer sized by the announced length
/// per read, or input kept after the stream was given up, is not.
constexpr std::size_t kMemoryGrowthLimitKiB = 8 * 1024;

std::string testName(const ::testing::TestParamInfo<Misbehaviour>& info) {
    std::string name(misbehaviourName(info.param));
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

class StalledStreamFaults : public FaultRig, public ::testing::WithParamInterface<Misbehaviour> {
  protected:
    /// The console lines that none of these faults may cause.
    void expectNoFramingOrSocketLines() {
        for (const std::string_view text :
             {line::kBadStartByte, line::kForcedReconnect, line::kSocketError, line::kDisconnecting})
            EXPECT_EQ(countLines(text), 0U) << text << "\n" << consoleDump();
    }
};

class LoginStageStall : public StalledStreamFaults {};

// The login server cuts its hello and closes, or announces a 65535-byte hello and stalls: no
// frame is ever complete, nothing is answered, and only the login wait is left running. Its
// end is brought forward rather than waited for, and the login tried again signs on.
TEST_P(LoginStageStall, LoginIsTriedAgainWhenItsWaitRunsOut) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = GetParam(), .stage = MisbehaviourStage::Login});
    const auto memoryBefore = residentKiB();
    connect();
    ASSERT_TRUE(waitForServerLog("login: misbehaving", kFaultWait)) << consoleDump();
    ASSERT_TRUE(waitForTwoDispatcherRuns());

    EXPECT_EQ(countLines(line::kSendingLogin), 0U) << "no hello was dispatched\n" << consoleDump();
    expectNoFramingOrSocketLines();
    ASSERT_TRUE(m_timeoutTimer.isEnabled()) << "the login wait runs";
    EXPECT_GE(m_timeoutTimer.interval(), kRelaxedTimings.pingTimeoutSec * 1000U);
    const auto memoryStalled = residentKiB();

    ASSERT_TRUE(m_timeoutTimer.fireNow());
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    EXPECT_EQ(countLines(line::kStopped), 1U) << "one retry was enough";
    EXPECT_EQ(countLines(line::kSendingLogin), 1U);
    expectNoFramingOrSocketLines();
    report(std::string(misbehaviourName(GetParam())) + " at login: signed on " +
           std::to_string(msBetween(line::kStopped, line::kWelcome).value_or(-1)) + " ms after the retry");
    expectMemoryGrowthBelow(std::string(misbehaviourName(GetParam())) + " at login", memoryBefore,
                            memoryStalled, kMemoryGrowthLimitKiB);
}

INSTANTIATE_TEST_SUITE_P(Faults, LoginStageStall,
                         ::testing::Values(Misbehaviour::TruncatedFrame, Misbehaviour::HugeLength), testName);

class SignedOnStall : public StalledStreamFaults {};

// After the sign-on the server announces 65535 bytes and stalls, or leaves the keep-alive probe
// unanswered: the probe's time-out starts the session again.
TEST_P(SignedOnStall, KeepAliveTimeOutStartsTheSessionAgain) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = GetParam(), .stage = MisbehaviourStage::Bos});
    const auto memoryBefore = residentKiB();
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    ASSERT_TRUE(waitForProbing()) << "awaited the keep-alive probing after the sign-on";
    // The frame faults come with the sign-on; an unanswered probe shows only when there is one.
    ASSERT_TRUE(GetParam() == Misbehaviour::NoKeepAliveAnswer || waitForServerLog("misbehaving", kFaultWait));
    ASSERT_TRUE(probeNow()) << "the keep-alive timer still runs and the probe's wait started";
    const auto probedAt = std::chrono::steady_clock::now();
    const auto memoryStalled = residentKiB();
    applyTimings(kRelaxedTimings); // no second probe while the first one's wait runs
    ASSERT_TRUE(waitForLine(line::kStopped, 1, kFaultWait)) << consoleDump();
    const auto restartedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - probedAt);
    ASSERT_TRUE(waitForSignOn(2)) << consoleDump();

    EXPECT_TRUE(serverLogged("misbehaving")) << consoleDump();
    EXPECT_EQ(countLines(line::kStopped), 1U);
    EXPECT_EQ(countLines(line::kConnected), 4U) << "login and BOS, twice";
    expectNoFramingOrSocketLines();
    EXPECT_GE(restartedAfter.count(), kProbeTimings.pingTimeoutSec * 1000 - 200)
        << "the probe's wait ran its course";
    report(std::string(misbehaviourName(GetParam())) + " after sign-on: started again " +
           std::to_string(restartedAfter.count()) + " ms after the probe, signed on " +
           std::to_string(msBetween(line::kStopped, line::kWelcome).value_or(-1)) + " ms later");
    expectMemoryGrowthBelow(std::string(misbehaviourName(GetParam())) + " after sign-on", memoryBefore,
                            memoryStalled, kMemoryGrowthLimitKiB);
}

INSTANTIATE_TEST_SUITE_P(Faults, SignedOnStall,
                         ::testing::Values(Misbehaviour::HugeLength, Misbehaviour::NoKeepAliveAnswer),
                         testName);

// After the sign-on the server cuts a frame and closes the connection, or resets it as a
// crashed server's system does: the session is lost, and it starts again after the reconnect
// period, not at the next probe's time-out.
class SignedOnLoss : public StalledStreamFaults {};

TEST_P(SignedOnLoss, ConnectionIsStartedAgainAfterTheReconnectPeriod) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = GetParam(), .stage = MisbehaviourStage::Bos});
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    ASSERT_TRUE(waitForServerLog("misbehaving", kFaultWait)) << consoleDump();
    const auto lostAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitForLine(line::kStopped, 1, kFaultWait)) << consoleDump();
    const auto restartedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lostAt);
    ASSERT_TRUE(waitForSignOn(2)) << consoleDump();
    EXPECT_EQ(countLines(line::kStopped), 1U);
    expectNoFramingOrSocketLines();
    // The loss reaches the program a moment after the server logs it; the probe's wait
    // (kRelaxedTimings: 40 s) never runs.
    EXPECT_GE(restartedAfter.count(), kRelaxedTimings.reconnectPeriodSec * 1000 - 500);
    EXPECT_LT(restartedAfter.count(), kRelaxedTimings.pingTimeoutSec * 1000 / 2);
    report(std::string(misbehaviourName(GetParam())) + " after sign-on: started again " +
           std::to_string(restartedAfter.count()) + " ms after the loss, signed on " +
           std::to_string(msBetween(line::kStopped, line::kWelcome).value_or(-1)) + " ms later");
}

INSTANTIATE_TEST_SUITE_P(Faults, SignedOnLoss,
                         ::testing::Values(Misbehaviour::TruncatedFrame, Misbehaviour::Reset), testName);

} // namespace
} // namespace velmora::test
