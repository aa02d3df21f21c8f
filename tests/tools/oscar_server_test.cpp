// SPDX-License-Identifier: GPL-3.0-or-later
// The local server and scripted users talking over 127.0.0.1 with ephemeral ports. The server's
// rate classes run on a manual clock that stands still, so a flood's steps come at fixed packets.
#include "tools/oscar_server/oscar_server.h"
#include "tools/scripted_user/scripted_user.h"

#include "common/cp1251.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/snac_ids.h"
#include "support/manual_clock.h"
#include "tools/link/payload_writer.h"
#include "tools/oscar_server/server_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

using namespace std::chrono_literals;
// Upper bound for each blocking wait; every wait returns as soon as its event arrives, so this
// only costs time when a case fails.
constexpr auto kWait = 5s;
constexpr const char* kHost = "127.0.0.1";

// Each case gets a fresh server with three accounts, 10001 and 10002 with nicks and 10003 without,
// and a log of every line the server reports.
class OscarServerTest : public ::testing::Test {
  protected:
    // LoginFaultTest overrides this with an empty SetUp so that each parameter can start its own
    // server with a plan.
    void SetUp() override { startServer({}); }

    // Calling this again replaces m_server, and the unique_ptr destroys the previous server, so
    // tests that need a plan can start over after SetUp.
    void startServer(const MisbehaviourPlan& plan) {
        AccountBook accounts;
        for (const char* spec : {"10001:alpha:Alice", "10002:beta:Bob", "10003:gamma"})
            accounts.add(*parseAccountSpec(spec));
        // Every line the server logs is kept in m_log for as long as the fixture lives, and
        // logged() searches it.
        m_server = std::make_unique<OscarServer>(std::move(accounts), m_clock,
                                                 [this](const std::string& line) { m_log.push_back(line); });
        // The plan is set before listen, so the very first connection already sees the
        // misbehaviour.
        m_server->setMisbehaviour(plan);
        // An empty argument gives ephemeral ports; loginPort() and bosPort() report them
        // afterwards.
        const auto problem = m_server->listen({});
        ASSERT_FALSE(problem) << *problem;
    }

    // Logs in through the login port and then the BOS port the server hands out. It uses EXPECT
    // rather than ASSERT, so the user object comes back even after a failed login and the caller's
    // own assertions report what went wrong.
    std::unique_ptr<ScriptedUser> signedOn(const std::string& uin, const std::string& password) {
        auto user = std::make_unique<ScriptedUser>(uin, password);
        const LoginResult result = user->login(kHost, m_server->loginPort(), kWait);
        EXPECT_EQ(result.status, LoginStatus::SignedOn) << uin << ": " << result.detail;
        return user;
    }

    // Matches a whole log line exactly, not a substring.
    [[nodiscard]] bool logged(std::string_view line) const {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }

    // The clock starts at tick 1000 and none of these cases advances it, so rate levels depend
    // only on how many packets have been sent.
    test::ManualClock m_clock{1000};
    std::vector<std::string> m_log;
    std::unique_ptr<OscarServer> m_server;
};

TEST_F(OscarServerTest, UserSignsOnThroughBothStages) {
    auto alice = signedOn("10001", "alpha");
    ASSERT_TRUE(alice->isSignedOn());
    EXPECT_TRUE(m_server->isOnline("10001"));
    // The login stage names the BOS address it redirects to, built here from the port the server
    // actually bound.
    EXPECT_TRUE(logged("login: 10001 accepted, sent to 127.0.0.1:" + std::to_string(m_server->bosPort())));
    // The BOS sign-on line may be logged after login() has returned, so it is polled rather than
    // checked once.
    EXPECT_TRUE(alice->waitUntil([this] { return logged("bos: 10001 signed on"); }, kWait))
        << "awaited the server's sign-on log line";
}

TEST_F(OscarServerTest, LoginRefusalsCarryTheCodesTheClientReads) {
    struct Case {
        const char* uin;
        const char* password;
        std::uint16_t code;
    };
    // Wrong password gives 5, a well-formed UIN without an account gives 7, and a UIN containing a
    // letter gives 1.
    for (const Case& c : {Case{"10001", "wrong", 5}, Case{"55555", "alpha", 7}, Case{"1x", "alpha", 1}}) {
        ScriptedUser user(c.uin, c.password);
        const LoginResult result = user.login(kHost, m_server->loginPort(), kWait);
        EXPECT_EQ(result.status, LoginStatus::Refused) << c.uin << ": " << result.detail;
        EXPECT_EQ(result.errorCode, c.code) << c.uin;
        // A refused login leaves the UIN offline.
        EXPECT_FALSE(m_server->isOnline(c.uin));
    }
}

TEST_F(OscarServerTest, LineGoesBothWaysInWindows1251AndUcs2) {
    auto alice = signedOn("10001", "alpha");
    auto bob = signedOn("10002", "beta");
    // The strings become Windows-1251 bytes, including Ё and №, which both sides then compare byte
    // for byte.
    const std::string hello = cp1251::fromUtf8("Привет, Боб! Ёлка №1");
    const std::string answer = cp1251::fromUtf8("Здравствуй, Алиса: ёжик");

    ASSERT_TRUE(alice->sendMessage("10002", hello, TextEncoding::Cp1251));
    const auto atBob = bob->waitForMessage(kWait);
    ASSERT_TRUE(atBob) << "awaited Alice's line at Bob";
    // The third field of ReceivedMessage is the ICBM channel, here 1.
    EXPECT_EQ(*atBob, (ReceivedMessage{"10001", hello, 1, 0}));

    // Bob sends the same kind of text as UCS-2, and Alice still receives the Windows-1251 bytes,
    // so both encodings decode to one form.
    ASSERT_TRUE(bob->sendMessage("10001", answer, TextEncoding::Ucs2));
    const auto atAlice = alice->waitForMessage(kWait);
    ASSERT_TRUE(atAlice) << "awaited Bob's UCS-2 line at Alice";
    EXPECT_EQ(*atAlice, (ReceivedMessage{"10002", answer, 1, 0}));
}

// 10002 never signs on and 10003 has no session, so both sends fail with code 4.
TEST_F(OscarServerTest, MessageToOfflineAccountGivesError4WithItsRequestId) {
    auto alice = signedOn("10001", "alpha");
    ASSERT_TRUE(alice->sendMessage("10002", "first"));
    // sendMessage returns the request id it used, and the check below relies on consecutive sends
    // getting consecutive ids.
    const auto second = alice->sendMessage("10003", "anybody there?");
    ASSERT_TRUE(second);
    for (int i = 0; i < 2; ++i) {
        const auto error = alice->waitForMessageError(kWait);
        ASSERT_TRUE(error) << "awaited error " << i + 1 << " of 2";
        EXPECT_EQ(error->code, 4);
        // The errors come back in send order, so the first carries the second id minus one.
        EXPECT_EQ(error->requestId, i == 0 ? *second - 1 : *second);
    }
}

// Class 3 from 6000 with no time passing: the 4th message falls below alert (4886), the 8th
// below limit (3977) and the 14th below disconnect (2922); messages 8 to 13 are dropped.
TEST_F(OscarServerTest, FloodingClientIsWarnedThenLimitedThenDisconnected) {
    auto alice = signedOn("10001", "alpha");
    auto bob = signedOn("10002", "beta");
    // All 20 messages go out before any notice is read, because the clock never moves and only the
    // packet count matters.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(alice->sendMessage("10002", "flood " + std::to_string(i)));

    // The order is: a plain warning and a prefixed warning at message 4, then the limited notice
    // at message 8.
    const auto warning = alice->waitForRateChange(kWait);
    const auto prefixed = alice->waitForRateChange(kWait);
    const auto limited = alice->waitForRateChange(kWait);
    ASSERT_TRUE(warning && prefixed && limited) << "awaited three rate notifications";
    EXPECT_EQ(warning->code, 2);
    EXPECT_FALSE(warning->prefixed);
    EXPECT_EQ(warning->record.classId, 3);
    EXPECT_LT(warning->record.currentLevel, warning->record.alertLevel);
    EXPECT_TRUE(prefixed->prefixed);
    EXPECT_EQ(prefixed->code, 2);
    // Skips the 10-byte SNAC header; in the prefixed form the first word after it is the flag
    // block's length, 8, and the real code comes later.
    ByteReader asTheProgramReads(std::span(prefixed->snac).subspan(10));
    EXPECT_EQ(asTheProgramReads.readU16(), 8) << "a reader that ignores the flags sees code 8";
    // The limited notice is sent only in plain form.
    EXPECT_EQ(limited->code, 3);
    EXPECT_FALSE(limited->prefixed);
    ASSERT_TRUE(alice->waitForDisconnect(kWait)) << "awaited the disconnect below the disconnect level";

    // The keep-alive answer is written after every relayed message, so it shows they all arrived.
    ASSERT_TRUE(bob->sendKeepAliveProbe());
    ASSERT_TRUE(bob->waitForKeepAliveAnswer(kWait)) << "awaited Bob's keep-alive answer";
    std::vector<std::string> received;
    // A zero timeout only drains messages that have already arrived.
    while (const auto message = bob->waitForMessage(0ms))
        received.push_back(message->text);
    // Messages 1 to 7 pass, 8 to 13 are dropped, 14 triggers the disconnect and is not relayed,
    // and 15 to 20 are never read.
    ASSERT_EQ(received.size(), 7U);
    EXPECT_EQ(received.front(), "flood 1");
    EXPECT_EQ(received.back(), "flood 7");
}

TEST_F(OscarServerTest, PresenceGoesBetweenSignedOnAccounts) {
    auto alice = signedOn("10001", "alpha");
    auto bob = signedOn("10002", "beta");
    // Alice is already on when Bob signs on, so she gets his arrival, and Bob is told about Alice.
    const auto bobArrived = alice->waitForPresence(kWait);
    ASSERT_TRUE(bobArrived) << "awaited Bob's arrival at Alice";
    EXPECT_EQ(bobArrived->uin, "10002");
    EXPECT_TRUE(bobArrived->online);
    const auto aliceSeen = bob->waitForPresence(kWait);
    ASSERT_TRUE(aliceSeen) << "awaited Alice's presence at Bob";
    EXPECT_EQ(aliceSeen->uin, "10001");

    // Signing off sends Alice an offline presence for Bob.
    bob->signOff();
    const auto bobLeft = alice->waitForPresence(kWait);
    ASSERT_TRUE(bobLeft) << "awaited Bob's departure at Alice";
    EXPECT_EQ(bobLeft->uin, "10002");
    EXPECT_FALSE(bobLeft->online);
}

TEST_F(OscarServerTest, RateNotificationsOnDemandInBothForms) {
    auto alice = signedOn("10001", "alpha");
    // Without the class argument the notice carries the class 3 record, as the level check below
    // shows.
    ASSERT_TRUE(m_server->sendRateNotice("10001", 4, RateNoticeForm::Plain));
    ASSERT_TRUE(m_server->sendRateNotice("10001", 2, RateNoticeForm::Prefixed));
    // Notices are refused, and nothing is sent, for an account that is not online or a class the
    // table lacks.
    EXPECT_FALSE(m_server->sendRateNotice("10002", 2, RateNoticeForm::Plain)) << "Bob is offline";
    EXPECT_FALSE(m_server->sendRateNotice("10001", 2, RateNoticeForm::Plain, 9)) << "no class 9";

    // Only the two accepted notices arrive, and they arrive in the order they were sent.
    const auto clear = alice->waitForRateChange(kWait);
    const auto prefixed = alice->waitForRateChange(kWait);
    ASSERT_TRUE(clear && prefixed) << "awaited two notifications";
    EXPECT_EQ(clear->code, 4);
    EXPECT_FALSE(clear->prefixed);
    // Class 3 starts at its maximum level of 6000.
    EXPECT_EQ(clear->record.currentLevel, 6000U) << "nothing sent in class 3 yet";
    EXPECT_EQ(prefixed->code, 2);
    EXPECT_TRUE(prefixed->prefixed);
}

TEST_F(OscarServerTest, SecondLoginOfTheSameUinSignsTheFirstOff) {
    auto first = signedOn("10001", "alpha");
    // The newer login wins: the older session is closed with reason 1 and later messages go to the
    // newer one.
    auto second = signedOn("10001", "alpha");
    ASSERT_TRUE(first->waitForDisconnect(kWait)) << "awaited the older session's close";
    EXPECT_EQ(first->disconnectReason(), 1);
    auto bob = signedOn("10002", "beta");
    ASSERT_TRUE(bob->sendMessage("10001", "to the newer one"));
    const auto message = second->waitForMessage(kWait);
    ASSERT_TRUE(message) << "awaited the message at the newer session";
    EXPECT_EQ(message->text, "to the newer one");
}

TEST_F(OscarServerTest, ListEditsAreStoredAndAcknowledged) {
    auto alice = signedOn("10001", "alpha");
    PayloadWriter group;
    writeListItem(group, {"ChatList", 101, 0, kListItemGroup, {}});
    const std::uint16_t expected[] = {0, 3}; // stored, then already there
    for (const std::uint16_t result : expected) {
        // Request id 8 must come back unchanged in the 13,0E acknowledgement.
        ASSERT_TRUE(alice->sendSnac(kSnac_13_08_AddItem, 8, group.data()));
        const auto ack = alice->waitForOtherSnac(kWait);
        ASSERT_TRUE(ack) << "awaited 13,0E";
        EXPECT_EQ(ack->id, kSnac_13_0E_EditAck);
        EXPECT_EQ(ack->requestId, 8U);
        ByteReader code(ack->data);
        EXPECT_EQ(code.readU16(), result);
    }
    ASSERT_NE(m_server->accounts().find("10001"), nullptr);
    // Two items means the duplicate add stored nothing; the count covers the item the account
    // already had plus ChatList.
    EXPECT_EQ(m_server->accounts().find("10001")->list.items().size(), 2U);
}

TEST_F(OscarServerTest, AuthorizationReplyArrivesAsATypedMessage) {
    auto alice = signedOn("10001", "alpha");
    auto bob = signedOn("10002", "beta");
    // The authorization reply is relayed as a channel 4 message carrying the reason as its text.
    ASSERT_TRUE(alice->sendAuthorizationReply("10002", true, "ok"));
    const auto message = bob->waitForMessage(kWait);
    ASSERT_TRUE(message) << "awaited the authorization at Bob";
    EXPECT_EQ(*message, (ReceivedMessage{"10001", "ok", 4, 8}));
}

// One fault mode together with the status the client should end up reporting.
struct LoginFault {
    Misbehaviour mode;
    LoginStatus expected;
};

// The empty SetUp leaves the server unstarted until the case knows its plan.
class LoginFaultTest : public OscarServerTest, public ::testing::WithParamInterface<LoginFault> {
  protected:
    void SetUp() override {}
};

TEST_P(LoginFaultTest, ClientSeesWhatTheFaultDoes) {
    MisbehaviourPlan plan;
    plan.mode = GetParam().mode;
    // Sets the gap used by the byte-pause mode between written bytes.
    plan.bytePause = 1ms;
    startServer(plan);
    ScriptedUser user("10001", "alpha");
    // Silence only ends by the deadline; everything else ends well before it.
    const auto timeout = GetParam().expected == LoginStatus::TimedOut ? 300ms : kWait;
    // Each mode acts at the login stage, before any BOS connection.
    const LoginResult result = user.login(kHost, m_server->loginPort(), timeout);
    EXPECT_EQ(result.status, GetParam().expected) << result.detail;
}

// Pauses and a flood still end signed on, a bad start byte puts the client out of step, a cut
// frame ends with the connection closed, and a huge length and silence both run into the 300 ms
// deadline.
INSTANTIATE_TEST_SUITE_P(Modes, LoginFaultTest,
                         ::testing::Values(LoginFault{Misbehaviour::BytePauses, LoginStatus::SignedOn},
                                           LoginFault{Misbehaviour::Flood, LoginStatus::SignedOn},
                                           LoginFault{Misbehaviour::BadStartByte, LoginStatus::OutOfStep},
                                           LoginFault{Misbehaviour::TruncatedFrame,
                                                      LoginStatus::ConnectionClosed},
                                           LoginFault{Misbehaviour::HugeLength, LoginStatus::TimedOut},
                                           LoginFault{Misbehaviour::Silent, LoginStatus::TimedOut}),
                         [](const ::testing::TestParamInfo<LoginFault>& fault) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so the hyphens in the mode name are removed.
                             std::string name(misbehaviourName(fault.param.mode));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(OscarServerTest, BosFloodArrivesWholeAndTheSessionGoesOn) {
    MisbehaviourPlan plan;
    plan.mode = Misbehaviour::Flood;
    // The flood is sent on the BOS connection after login rather than during login.
    plan.stage = MisbehaviourStage::Bos;
    startServer(plan);
    auto alice = signedOn("10001", "alpha");
    // The flood ends with a keep-alive answer, so it shows the whole flood was read.
    ASSERT_TRUE(alice->waitForKeepAliveAnswer(kWait)) << "awaited the end of the flood";
    // The client counts keep-alive frames, and exactly the planned number arrived.
    EXPECT_EQ(alice->keepAliveFrames(), plan.floodFrames);
    // A further probe still gets an answer, so the session survived the flood.
    ASSERT_TRUE(alice->sendKeepAliveProbe());
    EXPECT_TRUE(alice->waitForKeepAliveAnswer(kWait)) << "awaited the answer after the flood";
}

TEST_F(OscarServerTest, UnansweredKeepAliveProbe) {
    MisbehaviourPlan plan;
    // The server reads the probe but never answers it.
    plan.mode = Misbehaviour::NoKeepAliveAnswer;
    plan.stage = MisbehaviourStage::Bos;
    startServer(plan);
    auto alice = signedOn("10001", "alpha");
    ASSERT_TRUE(alice->sendKeepAliveProbe());
    // A message to herself sent after the probe comes back after where the answer would be.
    ASSERT_TRUE(alice->sendMessage("10001", "after the probe"));
    ASSERT_TRUE(alice->waitForMessage(kWait)) << "awaited the message to herself";
    // Replies keep their order, so once the later message is in, any answer would already have
    // arrived; a zero wait is enough to see that there is none.
    EXPECT_FALSE(alice->waitForKeepAliveAnswer(0ms));
    // An unanswered probe does not end the session.
    EXPECT_TRUE(alice->isSignedOn());
}

} // namespace
} // namespace velmora
