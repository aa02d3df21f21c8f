// SPDX-License-Identifier: GPL-3.0-or-later
// A server that floods the program with 100 000 empty keep-alive frames (channel 5) before the
// frame it would have sent: ten times what the received-frame queue holds. The frames behind the
// flood still arrive, memory stays bounded, and the sign-on and the session go on.
#include "faults/fault_rig.h"
#include "faults/process_memory.h"

#include "tools/scripted_user/scripted_user.h"

#include <string>

namespace velmora::test {
namespace {

/// Growth of the resident set across a flood, server included: the 600 000 bytes of the flood
/// in the server's and the socket's buffers and the program's reads are far below this; the
/// flood held frame by frame, or copied per frame, is not.
constexpr std::size_t kMemoryGrowthLimitKiB = 16 * 1024;

class FloodFaults : public FaultRig {
  protected:
    void reportFlood(const std::string& what, std::optional<std::size_t> before,
                     std::optional<std::size_t> after) {
        report(what + ": longest event-loop turn " + std::to_string(longestEventLoopTurn().count()) + " ms");
        expectMemoryGrowthBelow(what, before, after, kMemoryGrowthLimitKiB);
    }
};

TEST_F(FloodFaults, FloodBeforeTheLoginHelloStillSignsOn) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = Misbehaviour::Flood, .stage = MisbehaviourStage::Login});
    const auto memoryBefore = residentKiB();
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    const auto memoryAfter = residentKiB();
    EXPECT_EQ(countLines(line::kStopped), 0U) << "signed on without a retry\n" << consoleDump();
    EXPECT_EQ(countLines(line::kConnected), 2U);
    reportFlood("flood at login", memoryBefore, memoryAfter);
    report("flood at login: signed on " +
           std::to_string(msBetween(line::kConnected, line::kWelcome).value_or(-1)) +
           " ms after the connect");
}

TEST_F(FloodFaults, FloodAfterTheSignOnLeavesTheSessionWorking) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = Misbehaviour::Flood, .stage = MisbehaviourStage::Bos});
    const auto memoryBefore = residentKiB();
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    ASSERT_TRUE(waitForServerLog("misbehaving: flood", kFaultWait));

    // The user signs on behind the flood; their line reaches the bot's console.
    ScriptedUser user(kUserUin, kUserPassword);
    ASSERT_EQ(user.login("127.0.0.1", m_server->loginPort(), kSignOnWait).status, LoginStatus::SignedOn);
    ASSERT_TRUE(user.sendMessage(kBotUin, "through the flood"));
    ASSERT_TRUE(waitFor([&] { return consoleContains("through the flood"); }, kFaultWait)) << consoleDump();
    const auto memoryAfter = residentKiB();
    EXPECT_EQ(countLines(line::kStopped), 0U) << consoleDump();
    EXPECT_EQ(countLines(line::kBadStartByte), 0U);
    EXPECT_TRUE(m_server->isOnline(kBotUin));
    reportFlood("flood after sign-on", memoryBefore, memoryAfter);
}

} // namespace
} // namespace velmora::test
