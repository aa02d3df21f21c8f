// SPDX-License-Identifier: GPL-3.0-or-later
// A server that writes every byte on its own with a pause after it: frames are put together
// from as many reads as it takes, however far apart, and none is dropped.
#include "faults/fault_rig.h"

#include <string>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

class SlowDeliveryFaults : public FaultRig, public ::testing::WithParamInterface<MisbehaviourStage> {
  protected:
    void expectNothingLostOrRestarted() {
        for (const std::string_view text : {line::kBadStartByte, line::kStopped, line::kSocketError})
            EXPECT_EQ(countLines(text), 0U) << text << "\n" << consoleDump();
        EXPECT_EQ(countLines(line::kConnected), 2U) << "login and BOS, once each";
    }
};

TEST_P(SlowDeliveryFaults, ByteByByteFramesAreReassembledAndTheSignOnCompletes) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = Misbehaviour::BytePauses, .stage = GetParam(), .bytePause = 5ms});
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    EXPECT_TRUE(serverLogged("misbehaving: byte-pauses"));
    expectNothingLostOrRestarted();
    report(std::string(GetParam() == MisbehaviourStage::Login ? "login" : "BOS") +
           " byte by byte: signed on " +
           std::to_string(msBetween(line::kConnected, line::kWelcome).value_or(-1)) +
           " ms after the first connect");
}

INSTANTIATE_TEST_SUITE_P(Stages, SlowDeliveryFaults,
                         ::testing::Values(MisbehaviourStage::Login, MisbehaviourStage::Bos),
                         [](const ::testing::TestParamInfo<MisbehaviourStage>& stage) {
                             return std::string(stage.param == MisbehaviourStage::Login ? "Login" : "Bos");
                         });

// 550 ms after each byte, so no two reads of one frame come within half a second of each other:
// the hello's ten bytes take five seconds and still make the frame the login answers.
TEST_F(SlowDeliveryFaults, BytesMoreThanHalfASecondApartStillMakeTheirFrame) {
    constexpr auto kPause = 550ms;
    constexpr long long kHelloBytes = 10;
    ASSERT_NO_FATAL_FAILURE(startProgram());
    misbehaveOnce({.mode = Misbehaviour::BytePauses, .stage = MisbehaviourStage::Login, .bytePause = kPause});
    connect();
    ASSERT_TRUE(waitForLine(line::kSendingLogin, 1, kFaultWait)) << consoleDump();
    const auto took = msBetween(line::kConnected, line::kSendingLogin);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, (kHelloBytes - 2) * kPause.count()) << "the hello really came spread out";
    for (const std::string_view text : {line::kBadStartByte, line::kStopped, line::kSocketError})
        EXPECT_EQ(countLines(text), 0U) << text << "\n" << consoleDump();
    report("hello at 550 ms a byte answered " + std::to_string(*took) + " ms after the connect");
}

} // namespace
} // namespace velmora::test
