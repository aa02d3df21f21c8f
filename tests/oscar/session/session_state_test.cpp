// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session_state.h"

#include "common/cp1251.h"
#include "oscar/session_ports.h"
#include "session_rig.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

using Stage = SessionStage;
using Event = SessionEvent;

// Each case is a stage, an event and the stage nextStage must return, with nullopt meaning the
// event is refused and the stage stays as it was.
TEST(SessionStateTest, EventsThatDoNotFitTheStageLeadNowhere) {
    struct Case {
        Stage from;
        Event event;
        std::optional<Stage> to;
    };
    const Case cases[] = {
        // The login path.
        {Stage::Offline, Event::Start, Stage::ConnectingToLogin},
        {Stage::ConnectingToLogin, Event::Connected, Stage::AwaitingLoginReply},
        {Stage::AwaitingLoginReply, Event::CookieAccepted, Stage::ConnectingToBos},
        {Stage::ConnectingToBos, Event::Connected, Stage::SigningOn},
        {Stage::SigningOn, Event::SignedOn, Stage::Online},
        // A connect event nobody waits for: after a stop, or twice on one connection.
        {Stage::Offline, Event::Connected, std::nullopt},
        {Stage::Interrupted, Event::Connected, std::nullopt},
        {Stage::Online, Event::Connected, std::nullopt},
        // A login reply or a server list queued from a connection the session has left.
        {Stage::Offline, Event::CookieAccepted, std::nullopt},
        {Stage::ConnectingToLogin, Event::CookieAccepted, std::nullopt},
        {Stage::Interrupted, Event::CookieAccepted, std::nullopt},
        {Stage::Offline, Event::SignedOn, std::nullopt},
        {Stage::ConnectingToLogin, Event::SignedOn, std::nullopt},
        {Stage::Interrupted, Event::SignedOn, std::nullopt},
        {Stage::Online, Event::SignedOn, std::nullopt},
        // Setting the button back keeps a session active, and leaves none where there is none.
        {Stage::Online, Event::Interrupt, Stage::Interrupted},
        {Stage::Offline, Event::Interrupt, std::nullopt},
        // Stop and start apply everywhere.
        {Stage::Interrupted, Event::Start, Stage::ConnectingToLogin},
        {Stage::SigningOn, Event::Stop, Stage::Offline},
        {Stage::Offline, Event::Stop, Stage::Offline},
    };
    // The enums are printed as ints so a failing case names its row.
    for (const Case& c : cases) {
        EXPECT_EQ(nextStage(c.from, c.event), c.to) << "from " << int(c.from) << " on event " << int(c.event);
    }
}

// Interrupted is the one stage that is still active yet shows the connect caption; offersStop must
// agree with the caption at every stage.
TEST(SessionStateTest, FlagsAndCaptionFollowTheStage) {
    struct Case {
        Stage stage;
        bool active;
        bool bos;
        bool signingOn;
        std::string_view caption;
    };
    const Case cases[] = {
        {Stage::Offline, false, false, false, kConnectCaption},
        {Stage::ConnectingToLogin, true, false, true, kStopCaption},
        {Stage::AwaitingLoginReply, true, false, true, kStopCaption},
        {Stage::ConnectingToBos, true, true, true, kStopCaption},
        {Stage::SigningOn, true, true, true, kStopCaption},
        {Stage::Online, true, true, false, kStopCaption},
        {Stage::Interrupted, true, false, true, kConnectCaption},
    };
    // SessionState needs a window port even when only its flags are read.
    test::FakeWindow window;
    for (const Case& c : cases) {
        // Built directly at each stage, so the flags are checked without walking the event path.
        const SessionState state(window, c.stage);
        SCOPED_TRACE(int(c.stage));
        EXPECT_EQ(state.sessionActive(), c.active);
        EXPECT_EQ(state.bosStage(), c.bos);
        EXPECT_EQ(state.signOnInProgress(), c.signingOn);
        EXPECT_EQ(connectButtonCaption(c.stage), c.caption);
        EXPECT_EQ(state.offersStop(), c.caption == kStopCaption);
    }
}

// apply returns whether the event was accepted and touches the window only then; the "unset"
// caption shows whether a refused event wrote anything.
TEST(SessionStateTest, TheWindowIsToldEveryCaptionChangeAndNothingForARefusedEvent) {
    test::FakeWindow window;
    window.setButtonCaption("unset");
    // The default state refuses Connected, as Offline does in the table above.
    SessionState state(window);
    EXPECT_FALSE(state.apply(Event::Connected));
    EXPECT_EQ(window.buttonCaption(), "unset") << "a refused event shows nothing";
    EXPECT_TRUE(state.apply(Event::Start));
    EXPECT_EQ(window.buttonCaption(), kStopCaption);
    // Interrupt is accepted from ConnectingToLogin too, not only from Online, and brings back the
    // connect caption while the session stays active.
    EXPECT_TRUE(state.apply(Event::Interrupt));
    EXPECT_EQ(window.buttonCaption(), kConnectCaption);
    EXPECT_TRUE(state.apply(Event::Start));
    EXPECT_EQ(window.buttonCaption(), kStopCaption);
    EXPECT_TRUE(state.apply(Event::Stop));
    EXPECT_EQ(window.buttonCaption(), kConnectCaption);
}

// Unlike SnacDispatchTest, this fixture does not sign on; each test drives the session only as far
// as it needs.
class SessionStageGuardTest : public ::testing::Test {
  protected:
    test::SessionRig m_rig;
    test::ScriptedPeer m_peer{m_rig};
};

// Reproduces a reply that was read before stopSession but dispatched after it; the guard must keep
// the stale CookieAccepted from starting a BOS connect.
TEST_F(SessionStageGuardTest, ALoginReplyHandledAfterTheStopConnectsNowhere) {
    m_rig.session.startSession();
    m_peer.accept();
    // The reply was read before the stop; the dispatcher gets to it afterwards.
    const test::Bytes reply = test::loginReplyPayload();
    // The FLAP frame is built by hand: start byte, channel 4, sequence 1, payload length, payload.
    // inject would dispatch it at once, before the stop.
    m_rig.connection.queueIncoming(test::ByteWriter{}
                                       .u8(kFlapStartByte)
                                       .u8(4)
                                       .u16(1)
                                       .u16(static_cast<std::uint16_t>(reply.size()))
                                       .raw(reply)
                                       .bytes);
    // onReadable only moves the frame into the received-frame queue; dispatchQueuedFrames handles
    // it later, once the session is already offline.
    m_rig.session.onReadable();
    m_rig.session.stopSession();
    m_rig.session.dispatchQueuedFrames();
    // The single target is the login server from startSession.
    EXPECT_EQ(m_rig.connection.targets().size(), 1U) << "no BOS connect after the stop";
    EXPECT_FALSE(m_rig.session.state().sessionActive());
}

// A receive error after the BOS connect leaves the stage Interrupted. The server list that follows
// must not complete sign-on: there is no welcome line, the keep-alive timer stays off and the
// caption stays on connect.
TEST_F(SessionStageGuardTest, ServerListAfterASocketErrorDoesNotSignOn) {
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    m_peer.inject(4, test::loginReplyPayload());
    m_peer.accept();
    m_rig.session.onError(SocketErrorKind::Receive, 10050);
    EXPECT_EQ(m_rig.session.state().stage(), Stage::Interrupted);
    m_peer.injectSnac(kSnac_13_06_ServerList, test::emptyServerListData());
    EXPECT_FALSE(m_rig.consoleHas(cp1251::fromUtf8("Добро пожаловать в ICQ чат!!!")));
    EXPECT_FALSE(m_rig.keepAliveTimer.isEnabled());
    EXPECT_EQ(m_rig.window.buttonCaption(), kConnectCaption);
}

// During ConnectingToLogin a message must not be queued, because the sender would write it to the
// login server once that connection opens.
TEST_F(SessionStageGuardTest, NoMessageIsQueuedWhileTheLoginConnectionIsPending) {
    m_rig.session.startSession();
    m_rig.session.sendInstantMessage("123456", "777", "hi", true, false);
    EXPECT_EQ(m_rig.queue.queuedCount(), 0U) << "it would reach the login server once connected";
}

} // namespace
} // namespace velmora
