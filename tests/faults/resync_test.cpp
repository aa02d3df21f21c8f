// SPDX-License-Identifier: GPL-3.0-or-later
// A frame whose first byte is not 0x2A: while logging in the program starts the login again at
// once; on the BOS connection it only warns, throws the broken input away and carries on.
#include "faults/fault_rig.h"

namespace velmora::test {
namespace {

class ResyncFaults : public FaultRig {};

TEST_F(ResyncFaults, BadStartByteWhileLoggingInForcesAReconnectThatSignsOn) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = Misbehaviour::BadStartByte, .stage = MisbehaviourStage::Login});
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();

    // The three lines, then the stop of the forced reconnect, then a fresh login.
    const auto badByte = indexOf(line::kBadStartByte);
    ASSERT_TRUE(badByte) << consoleDump();
    EXPECT_EQ(indexOf(line::kMessagesMayBeLost), *badByte + 1);
    EXPECT_EQ(indexOf(line::kForcedReconnect), *badByte + 2);
    EXPECT_EQ(indexOf(line::kStopped), *badByte + 3);
    // Only the hello of the second login connection was answered.
    EXPECT_EQ(countLines(line::kSendingLogin), 1U);
    EXPECT_GT(indexOf(line::kSendingLogin).value_or(0), *badByte);
    EXPECT_EQ(countLines(line::kBadStartByte), 1U);
    EXPECT_EQ(countLines(line::kConnected), 3U) << "login, login again, BOS";
    EXPECT_EQ(countLines(line::kSocketError), 0U);
    report("bad start byte at login: connected again after " +
           std::to_string(msBetween(line::kBadStartByte, line::kConnected).value_or(-1)) +
           " ms, signed on after " +
           std::to_string(msBetween(line::kBadStartByte, line::kWelcome).value_or(-1)) + " ms");
}

TEST_F(ResyncFaults, BadStartByteOnTheBosConnectionOnlyWarnsAndTheSessionGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = Misbehaviour::BadStartByte, .stage = MisbehaviourStage::Bos});
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    ASSERT_TRUE(waitForLine(line::kMessagesMayBeLost, 1, kFaultWait)) << consoleDump();
    EXPECT_EQ(indexOf(line::kMessagesMayBeLost), *indexOf(line::kBadStartByte) + 1);

    // In step again: the next keep-alive probe is answered over the same connection.
    EXPECT_TRUE(probeIsAnswered()) << consoleDump();
    EXPECT_EQ(countLines(line::kForcedReconnect), 0U);
    EXPECT_EQ(countLines(line::kStopped), 0U);
    EXPECT_EQ(countLines(line::kConnected), 2U) << "login and BOS only";
    EXPECT_TRUE(m_server->isOnline(kBotUin));
}

} // namespace
} // namespace velmora::test
