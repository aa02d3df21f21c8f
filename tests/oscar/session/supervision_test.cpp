// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/supervision.h"

#include "common/cp1251.h"
#include "session_rig.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace velmora {
namespace {

using test::asBytes;
using test::Bytes;
using test::ByteWriter;

// Clock ticks are milliseconds, so seconds are scaled by this constant: for example, 180 * kSecond
// is 180000 ticks.
constexpr std::uint32_t kSecond = 1000;

// The fixture's single rig serves tests with one session. Tests that loop over cases build a fresh
// SessionRig and ScriptedPeer inside the loop, so that timers and targets from one case cannot
// leak into the next.
class SupervisionTest : public ::testing::Test {
  protected:
    // Each target recorded by the fake connection counts as one connect attempt. Signing on
    // already records targets, so tests compare against a count taken after signOn rather than
    // against zero.
    std::size_t connects() const { return m_rig.connection.targets().size(); }
    // Turns an absolute tick into a relative advance. Tests count times from the sign-on tick, and
    // the sender's pauses have already moved the clock past that point.
    void advanceTo(std::uint32_t tick) {
        // If the clock is already past `tick`, the unsigned difference below would wrap into an
        // enormous advance. The fatal assertion prevents that, but it returns from this helper
        // only, not from the test.
        ASSERT_LE(m_rig.clock.tickMs(), tick);
        m_rig.advance(tick - m_rig.clock.tickMs());
    }
    /// A chat line from a member, as the server delivers it.
    static Bytes incomingLine() {
        // Callers inject this on channel 2 with peer.inject, because an incoming message needs a
        // full payload rather than a bare SNAC id.
        return test::incomingSnac(kDirectCookie, 1, "777", 0, test::messageDataTlv(asBytes("hi")));
    }
    // Both values go through settings.update instead of writing fields directly. Tests set them
    // before signing on so the first probe uses them.
    void setPing(std::uint16_t periodSec, std::uint16_t timeoutSec) {
        m_rig.settings.update([&](Settings& s) {
            s.pingPeriodSec = periodSec;
            s.pingTimeoutSec = timeoutSec;
        });
    }

    // Members are built in declaration order, so the rig exists before m_peer takes a reference to
    // it. Swapping these two lines would hand the peer an unbuilt rig.
    test::SessionRig m_rig;
    test::ScriptedPeer m_peer{m_rig};
};

// A 180 s probe period plus a 120 s wait means a silent server is dropped exactly 300 s after
// sign-on.
TEST_F(SupervisionTest, SilentServerIsLeftFiveMinutesAfterSignOn) {
    setPing(180, 120);
    m_peer.signOn();
    const std::size_t before = connects();
    // The sender's pauses after its bursts move the clock on, so times count from the sign-on.
    const std::uint32_t signedOnAt = m_rig.keepAliveTimer.due() - 180 * kSecond;

    // 180 s: the probe goes out and its 120 s wait starts.
    advanceTo(signedOnAt + 180 * kSecond);
    // The probe SNAC carries no data.
    EXPECT_TRUE(m_peer.expectSnac(kSnac_02_02_KeepAliveProbe).empty());
    // The probe arms the time-out timer with the ping time-out, not the ping period.
    EXPECT_EQ(m_rig.timeoutTimer.interval(), 120 * kSecond);
    // One tick before the 300 s mark, no reconnect has happened yet.
    advanceTo(signedOnAt + 300 * kSecond - 1);
    EXPECT_EQ(connects(), before);

    // 300 s after the sign-on: stop and start again, towards the login server.
    advanceTo(signedOnAt + 300 * kSecond);
    // ASSERT rather than EXPECT, because the next line calls back() on the target list.
    ASSERT_EQ(connects(), before + 1);
    EXPECT_EQ(m_rig.connection.targets().back().host, test::kLoginHost);
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Клиент отключен.")));
    // The session stays active: a time-out restarts the login, it does not end the session.
    EXPECT_TRUE(m_rig.session.state().sessionActive());
    // The keep-alive timer stays off while the new login runs.
    EXPECT_FALSE(m_rig.keepAliveTimer.isEnabled());
}

// Each case injects one kind of server traffic after the probe and checks that the pending
// time-out is cancelled.
TEST_F(SupervisionTest, AnyAnswerBetweenProbeAndTimeOutCancelsIt) {
    const struct {
        const char* name;
        SnacId id;
        Bytes data;
    } answers[] = {
        {"incoming message", kSnac_04_07_IncomingMessage, {}},
        {"probe answer", kSnac_02_03_KeepAliveAnswer, {}},
        {"rate information", kSnac_01_07_RateInfo, test::rateInfoData({1, 2, 3})},
    };
    for (const auto& answer : answers) {
        test::SessionRig rig;
        test::ScriptedPeer peer(rig);
        rig.settings.update([](Settings& s) {
            s.pingPeriodSec = 180;
            s.pingTimeoutSec = 120;
        });
        peer.signOn();
        const std::size_t before = rig.connection.targets().size();
        // The clock already moved during signOn, so 180 s more is enough to reach the probe's due
        // time.
        rig.advance(180 * kSecond);
        ASSERT_TRUE(rig.timeoutTimer.isEnabled()) << answer.name;
        if (answer.id == kSnac_04_07_IncomingMessage) {
            peer.inject(2, incomingLine());
        } else {
            peer.injectSnac(answer.id, answer.data);
        }
        EXPECT_FALSE(rig.timeoutTimer.isEnabled()) << answer.name;
        // 170 s goes past where the cancelled 120 s wait would have ended. An unchanged connect
        // count therefore shows the cancel held.
        rig.advance(170 * kSecond);
        EXPECT_EQ(rig.connection.targets().size(), before) << answer.name;
    }
}

// With reconnectOnLoss off, 30 minutes pass with no probe sent and no time-out armed.
TEST_F(SupervisionTest, NoProbeWithoutReconnectOnLoss) {
    m_rig.settings.update([](Settings& s) { s.reconnectOnLoss = false; });
    m_peer.signOn();
    m_rig.advance(3 * 600 * kSecond);
    m_peer.expectNothing();
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());

    // A receive error in this mode tears down every timer and the connection, and arms no
    // reconnect. The button caption returns to "ICQ".
    m_rig.session.onError(SocketErrorKind::Receive, 10050);
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
    EXPECT_FALSE(m_rig.dispatcherTimer.isEnabled());
    EXPECT_FALSE(m_rig.senderTimer.isEnabled());
    EXPECT_FALSE(m_rig.connection.isOpen());
    EXPECT_EQ(m_rig.window.buttonCaption(), "ICQ");
}

// Starting and then stopping leaves the session inactive. The console is cleared so that only
// output from onError is checked.
TEST_F(SupervisionTest, SocketErrorWhileInactiveWritesNothing) {
    m_rig.session.startSession();
    m_rig.session.stopSession();
    m_rig.console.clear();
    m_rig.session.onError(SocketErrorKind::Connect, 10061);
    EXPECT_TRUE(m_rig.consoleTexts().empty());
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
    EXPECT_FALSE(m_rig.console.trayOnline());
}

// With default settings, a socket error while online arms the time-out timer as a 60 s reconnect
// wait.
TEST_F(SupervisionTest, SocketErrorReconnectsLaterAndQueuedFramesDoNotCancelIt) {
    m_peer.signOn();
    const std::size_t before = connects();
    m_rig.console.clear();
    m_rig.session.onError(SocketErrorKind::Receive, 10050);
    // Four lines appear, and the last one is the text that socketErrorCodeText gives for the
    // reported code.
    EXPECT_EQ(m_rig.consoleTexts(),
              (std::vector<std::string>{
                  cp1251::fromUtf8("Ошибка сокета. Проверьте, есть ли соединение с интернет."),
                  cp1251::fromUtf8("Отключение..."), cp1251::fromUtf8("Ошибка при чтении из сокета."),
                  "The network subsystem or the associated service provider has failed."}));
    EXPECT_EQ(m_rig.window.buttonCaption(), "ICQ");
    EXPECT_FALSE(m_rig.keepAliveTimer.isEnabled());
    ASSERT_TRUE(m_rig.timeoutTimer.isEnabled());
    EXPECT_EQ(m_rig.timeoutTimer.interval(), 60 * kSecond);

    // Frames that were still queued when the connection failed.
    m_peer.inject(2, incomingLine());
    m_peer.injectSnac(kSnac_02_03_KeepAliveAnswer, {});
    m_peer.injectSnac(kSnac_01_07_RateInfo, test::rateInfoData({1, 2, 3}));
    // Unlike the probe wait, the reconnect wait is not cancelled by these answers.
    EXPECT_TRUE(m_rig.timeoutTimer.isEnabled());

    // The reconnect fires exactly at the 60 s boundary, not one tick earlier.
    m_rig.advance(60 * kSecond - 1);
    EXPECT_EQ(connects(), before);
    m_rig.advance(1);
    EXPECT_EQ(connects(), before + 1);
    // The session is still active after the reconnect.
    EXPECT_TRUE(m_rig.session.state().sessionActive());
}

// Each refused connect re-arms the 60 s wait, so the connect count grows by one per period: three
// rounds give three more attempts.
TEST_F(SupervisionTest, FailedReconnectsRepeatEveryReconnectPeriod) {
    m_peer.signOn();
    const std::size_t before = connects();
    m_rig.session.onError(SocketErrorKind::Receive, 0);
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        m_rig.advance(60 * kSecond);
        EXPECT_EQ(connects(), before + attempt);
        m_rig.session.onError(SocketErrorKind::Connect, 10061);
    }
}

// The login wait here is the 120 s ping time-out. Probe answers do not cancel it, because the
// login has not completed.
TEST_F(SupervisionTest, LoginThatNeverCompletesIsRetried) {
    setPing(180, 120);
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    // The server answers probes, but never sends its contact list.
    m_peer.injectSnac(kSnac_02_03_KeepAliveAnswer, {});
    // The retry fires exactly at the 120 s boundary.
    m_rig.advance(120 * kSecond - 1);
    EXPECT_EQ(connects(), 1U);
    m_rig.advance(1);
    EXPECT_EQ(connects(), 2U);
    // The new login is timed too.
    EXPECT_TRUE(m_rig.timeoutTimer.isEnabled()) << "the new login is timed too";
}

// With a 5 s ping time-out, the observed login wait is 60 s. The retry fires exactly at that
// boundary.
TEST_F(SupervisionTest, ShortPingTimeOutLeavesALoginTheTimeItNeeds) {
    // A 5 s ping time-out would end every login during the 5 s pause after the login reply.
    setPing(6, 5);
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    m_rig.advance(60 * kSecond - 1);
    EXPECT_EQ(connects(), 1U);
    m_rig.advance(1);
    EXPECT_EQ(connects(), 2U) << "a login that never completes is still retried";
}

// After a completed sign-on, no time-out is armed. 179 s stays short of the 180 s probe.
TEST_F(SupervisionTest, CompletedLoginIsNotRetried) {
    setPing(180, 120);
    m_peer.signOn();
    const std::size_t before = connects();
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
    m_rig.advance(179 * kSecond);
    EXPECT_EQ(connects(), before);
}

// Without reconnectOnLoss, starting a session arms no login time-out.
TEST_F(SupervisionTest, NoLoginTimeOutWithoutReconnectOnLoss) {
    m_rig.settings.update([](Settings& s) { s.reconnectOnLoss = false; });
    m_rig.session.startSession();
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
}

// For both settings, the startup timer fires once at 3 s and connects only when connectOnStart is
// set. It is then disabled, and 60 s more bring no further attempt.
TEST_F(SupervisionTest, StartupConnectFiresOnceAfterThreeSeconds) {
    for (const bool connectOnStart : {false, true}) {
        test::SessionRig rig;
        rig.settings.update([&](Settings& s) { s.connectOnStart = connectOnStart; });
        rig.session.scheduleStartupConnect();
        rig.advance(3 * kSecond - 1);
        EXPECT_TRUE(rig.connection.targets().empty());
        rig.advance(1);
        EXPECT_EQ(rig.connection.targets().size(), connectOnStart ? 1U : 0U);
        EXPECT_FALSE(rig.startupTimer.isEnabled());
        rig.advance(60 * kSecond);
        EXPECT_EQ(rig.connection.targets().size(), connectOnStart ? 1U : 0U);
    }
}

// The operator connects before the 3 s mark. When the startup timer falls due it adds nothing, so
// one connect remains and the button reads "STOP".
TEST_F(SupervisionTest, OperatorsConnectCancelsTheStartupConnect) {
    m_rig.settings.update([](Settings& s) { s.connectOnStart = true; });
    m_rig.session.scheduleStartupConnect();
    m_rig.session.startSession();
    m_rig.advance(3 * kSecond);
    EXPECT_EQ(connects(), 1U);
    EXPECT_EQ(m_rig.window.buttonCaption(), "STOP");
}

// Long ping periods do not delay recovery: a close while online arms the 60 s reconnect wait
// directly.
TEST_F(SupervisionTest, ServerThatClosesAnActiveSessionIsReconnectedAfterTheReconnectPeriod) {
    // With the default periods a close was noticed only by the next probe: up to 19 minutes.
    setPing(600, 540);
    m_peer.signOn();
    const std::size_t before = connects();
    m_rig.console.clear();
    m_rig.session.onDisconnected(); // an orderly close and a reset arrive alike
    EXPECT_FALSE(m_rig.dispatcherTimer.isEnabled());
    EXPECT_FALSE(m_rig.keepAliveTimer.isEnabled()) << "no probe takes Timer5 over";
    EXPECT_TRUE(m_rig.consoleTexts().empty()) << "the plain disconnect writes nothing";
    m_rig.advance(60 * kSecond - 1);
    EXPECT_EQ(connects(), before);
    m_rig.advance(1);
    EXPECT_EQ(connects(), before + 1);
}

// After the login reply, a close from the login server leaves the 540 s login wait running
// unchanged.
TEST_F(SupervisionTest, ClosesThatAreNoLossReconnectNothing) {
    // The login server closes after its reply; it is timed by the login wait alone.
    setPing(600, 540);
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    m_rig.session.onDisconnected();
    EXPECT_EQ(m_rig.timeoutTimer.interval(), 540 * kSecond) << "still the login wait";
    // Without reconnectOnLoss a lost session stays down until the operator acts.
    m_peer.signOn();
    m_rig.settings.update([](Settings& s) { s.reconnectOnLoss = false; });
    const std::size_t before = connects();
    m_rig.session.onDisconnected();
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
    // A full hour passes with no connect.
    m_rig.advance(3600 * kSecond);
    EXPECT_EQ(connects(), before);
}

// A refused login writes its message, disarms the time-out, and returns the button to "ICQ". An
// hour later there is still just the one attempt.
TEST_F(SupervisionTest, RefusedLoginIsNotRetried) {
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    m_peer.inject(4, ByteWriter{}.u16(0x0008).u16(2).u16(0x0005).bytes); // wrong password
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Неверный пароль!")));
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
    m_rig.advance(3600 * kSecond);
    EXPECT_EQ(connects(), 1U) << "tried once";
    EXPECT_EQ(m_rig.window.buttonCaption(), "ICQ");
}

// Six bytes that the reader cannot frame force a reconnect during login. Once online, the same
// bytes only write a warning and keep the connection.
TEST_F(SupervisionTest, LostFramingReconnectsOnlyWhileLoggingIn) {
    m_rig.session.startSession();
    m_peer.accept();
    m_rig.connection.queueIncoming(Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05});
    m_rig.session.onReadable();
    EXPECT_EQ(connects(), 2U);
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Производится вынужденное переподключение.")));
    EXPECT_TRUE(m_rig.session.state().sessionActive());

    test::SessionRig rig;
    test::ScriptedPeer peer(rig);
    peer.signOn();
    const std::size_t before = rig.connection.targets().size();
    rig.connection.queueIncoming(Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05});
    rig.session.onReadable();
    EXPECT_EQ(rig.connection.targets().size(), before);
    EXPECT_TRUE(rig.consoleHas(cp1251::fromUtf8("Возможна потеря нескольких входящих сообщений.")));
}

// Expected texts are written as UTF-8 literals and passed through cp1251::fromUtf8 before
// comparing, so the check matches a CP1251 result.
TEST(SocketErrorTextTest, EveryKindHasItsLine) {
    const std::pair<SocketErrorKind, std::string_view> table[] = {
        {SocketErrorKind::General, "Ошибка сокета: получен ошибочный пакет."},
        {SocketErrorKind::Send, "Ошибка при записи в сокет."},
        {SocketErrorKind::Receive, "Ошибка при чтении из сокета."},
        {SocketErrorKind::Connect, "Ошибка: нет ответа от сервера. Проверьте соединение с интернет."},
        {SocketErrorKind::Disconnect, "Ошибка сокета: неверно завершено отключение."},
        {SocketErrorKind::Accept, "A problem occurred when trying to accept a client connection request."},
    };
    // The kind is streamed as an int, to name the failing entry.
    for (const auto& [kind, text] : table)
        EXPECT_EQ(socketErrorKindText(kind), cp1251::fromUtf8(text)) << static_cast<int>(kind);
}

// Listed codes are compared with their text directly, without any cp1251 conversion.
TEST(SocketErrorTextTest, ListedCodesHaveTheirLinesAndNoOtherHasOne) {
    const std::pair<int, std::string_view> table[] = {
        {10024, "No more socket descriptors are available."},
        {10036,
         "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing a "
         "callback function."},
        {10041, "The specified protocol is the wrong type for this socket."},
        {10043, "The specified protocol is not supported."},
        {10044, "The specified socket type is not supported in this address family."},
        {10047, "The specified address family is not supported."},
        {10050, "The network subsystem or the associated service provider has failed."},
        {10055, "No buffer space is available. The socket cannot be created."},
        {10093, "A successful WSAStartup must occur before using this function."},
    };
    // Every code not in the table, including its neighbours and other common ones, must yield an
    // empty string.
    for (const auto& [code, text] : table)
        EXPECT_EQ(socketErrorCodeText(code), text) << code;
    // Neighbours of the listed codes and the common ones of a lost connection.
    for (const int code : {0, -1, 10023, 10025, 10042, 10054, 10060, 10061, 10092, 10094})
        EXPECT_TRUE(socketErrorCodeText(code).empty()) << code;
}

} // namespace
} // namespace velmora
