// SPDX-License-Identifier: GPL-3.0-or-later
// A server that floods the program with 100 000 frames, ten times what the received-frame queue
// holds: empty keep-alive frames (channel 5) before the frame it would have sent, or text
// messages that the program handles one by one. No frame is lost, the frames behind the flood
// still arrive, memory stays bounded, and the sign-on and the session go on.
#include "faults/fault_rig.h"
#include "faults/process_memory.h"

#include "tools/oscar_server/fault_injection.h"
#include "tools/scripted_user/scripted_user.h"

#include <charconv>
#include <string>
#include <vector>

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

// 100 000 messages from a banned sender whose lines are shown: every one is a SNAC the dispatcher
// handles and a console line, and none gets an answer. The reader holds back whatever the queue
// cannot take, so every line comes, once and in the order sent.
TEST_F(FloodFaults, MessageFloodIsHandledWholeAndInOrder) {
    constexpr std::size_t kMessages = 100'000;
    constexpr const char* kSender = "10003";
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_EQ(m_app->contacts().add(kSender, "Flooder"), AddResult::Added);
    ASSERT_TRUE(m_app->contacts().setBannedByUin(kSender, true));
    m_app->settings().update([](Settings& s) { s.showBannedMessages = true; });
    misbehaveOnce({.mode = Misbehaviour::MessageFlood,
                   .stage = MisbehaviourStage::Bos,
                   .floodFrames = kMessages,
                   .floodSender = kSender});
    const auto memoryBefore = residentKiB();
    connect();
    ASSERT_TRUE(waitForSignOn(1)) << consoleDump();
    ASSERT_TRUE(waitForServerLog("misbehaving: message-flood", kFaultWait));
    const std::string last = ": " + floodMessageText(kMessages);
    // At least one dispatcher tick (1 s) per queueful of 10 000 frames, ten times slower under a
    // sanitizer.
    ASSERT_TRUE(waitFor([&] { return consoleContains(last); }, std::chrono::minutes(3)))
        << "the last message never came";
    const auto memoryAfter = residentKiB();

    std::vector<std::size_t> numbers;
    const std::string marker = ": flood ";
    for (const auto& line : m_view.lines()) {
        const auto at = line.text.find(marker);
        if (at == std::string::npos) continue;
        std::size_t number = 0;
        const char* digits = line.text.data() + at + marker.size();
        const auto [end, error] = std::from_chars(digits, line.text.data() + line.text.size(), number);
        if (error == std::errc{} && end == line.text.data() + line.text.size()) numbers.push_back(number);
    }
    ASSERT_EQ(numbers.size(), kMessages);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i + 1) << "line " << i << " out of order";
    EXPECT_EQ(countLines(line::kStopped), 0U) << "no reconnect while the flood was handled";
    EXPECT_TRUE(m_server->isOnline(kBotUin));
    // Every line stays in the test's record of the console, about 90 bytes each: the limit leaves
    // room for those 8 MB on top of the flood's own.
    report("message flood: longest event-loop turn " + std::to_string(longestEventLoopTurn().count()) +
           " ms");
    expectMemoryGrowthBelow("message flood", memoryBefore, memoryAfter, kMemoryGrowthLimitKiB + 8 * 1024);
}

} // namespace
} // namespace velmora::test
