// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cp1251.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/password_roasting.h"
#include "oscar/wire/tlv.h"
#include "session_rig.h"
#include "support/thread_sync.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

using test::asBytes;
using test::Bytes;
using test::ByteWriter;

// Each test gets a fresh rig, holding the session and its fakes, plus a scripted peer that plays
// the server side through that rig.
class OscarSessionTest : public ::testing::Test {
  protected:
    test::SessionRig m_rig;
    // Declared after m_rig because it is built from it, and members are initialised in declaration
    // order.
    test::ScriptedPeer m_peer{m_rig};
};

TEST_F(OscarSessionTest, TwoStageLoginThroughToClientReady) {
    // startSession only aims the connection at the login host. The caption, window title and the
    // own UIN's chat entry change before any byte arrives.
    m_rig.session.startSession();
    ASSERT_EQ(m_rig.connection.targets().size(), 1U);
    EXPECT_EQ(m_rig.connection.targets()[0].host, test::kLoginHost);
    EXPECT_EQ(m_rig.connection.targets()[0].port, test::kLoginPort);
    EXPECT_EQ(m_rig.window.buttonCaption(), "STOP");
    EXPECT_EQ(m_rig.window.title(), "Velmora - Bot (123456)");
    EXPECT_TRUE(m_rig.contacts.isInChat("123456"));

    // accept plays the connect event. Sign-on starts, and both the dispatcher timer and the sender
    // timer are switched on.
    m_peer.accept();
    EXPECT_TRUE(m_rig.session.state().signOnInProgress());
    EXPECT_TRUE(m_rig.dispatcherTimer.isEnabled());
    EXPECT_TRUE(m_rig.senderTimer.isEnabled());

    // A channel-1 hello is answered with the login frame. After the version word, TLV 1 must hold
    // the UIN and TLV 2 the password roasted by roastPassword.
    m_peer.inject(1, test::helloPayload());
    const Bytes login = m_peer.expectFrame(FlapChannel::SignOn);
    ByteReader loginReader(login);
    ASSERT_EQ(loginReader.readU32(), 1U);
    const TlvRun loginTlvs(loginReader);
    ASSERT_TRUE(loginTlvs.find(0x0001));
    EXPECT_EQ(Bytes(loginTlvs.find(0x0001)->value.begin(), loginTlvs.find(0x0001)->value.end()),
              asBytes("123456"));
    ASSERT_TRUE(loginTlvs.find(0x0002));
    EXPECT_EQ(Bytes(loginTlvs.find(0x0002)->value.begin(), loginTlvs.find(0x0002)->value.end()),
              roastPassword("secret"));

    // A channel-4 reply carrying an address adds a second connect target with the parsed host and
    // port, and switches the session to its BOS stage.
    m_peer.inject(4, test::loginReplyPayload("127.0.0.1:5191"));
    ASSERT_EQ(m_rig.connection.targets().size(), 2U);
    EXPECT_EQ(m_rig.connection.targets()[1].host, "127.0.0.1");
    EXPECT_EQ(m_rig.connection.targets()[1].port, 5191);
    EXPECT_TRUE(m_rig.session.state().bosStage());

    // On the second connection the same hello is answered differently, because the session is now
    // in its BOS stage.
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    EXPECT_EQ(m_peer.expectFrame(FlapChannel::SignOn),
              ByteWriter{}.u32(1).tlv(0x0006, test::testCookie()).bytes)
        << "the BOS hello is answered with the cookie, never the password";

    // Server families are answered with a 76-byte family-versions SNAC, followed by an empty
    // rate-info request and an empty list request.
    m_peer.injectSnac(kSnac_01_03_ServerFamilies, test::serverFamiliesData());
    EXPECT_EQ(m_peer.expectSnac(kSnac_01_17_FamilyVersions).size(), 38U * 2);
    EXPECT_TRUE(m_peer.expectSnac(kSnac_01_06_RateInfoRequest).empty());
    EXPECT_TRUE(m_peer.expectSnac(kSnac_13_04_RequestList).empty());

    // Rate info is stored in the limiter, which now knows class 3, and nothing is sent back.
    m_peer.injectSnac(kSnac_01_07_RateInfo, test::rateInfoData({1, 2, 3, 4, 5}));
    m_peer.expectNothing(); // no rate acknowledgement
    EXPECT_TRUE(m_rig.limiter.getRateClass(3));

    // An empty server list leads to a 6-byte activate, the status SNAC and a 64-byte client-ready,
    // and after that the peer sees nothing more.
    m_peer.injectSnac(kSnac_13_06_ServerList, test::emptyServerListData());
    EXPECT_EQ(m_peer.expectSnac(kSnac_13_07_ActivateList).size(), 6U);
    EXPECT_EQ(m_peer.expectSnac(kSnac_01_1E_SetStatus),
              ByteWriter{}.tlv(0x0006, {0x10, 0x00, 0x00, 0x20}).bytes);
    EXPECT_EQ(m_peer.expectSnac(kSnac_01_02_ClientReady).size(), 8U * 8);
    m_peer.expectNothing();

    // Only after client-ready does sign-on count as finished. The relay is enabled, the tray shows
    // online and the keep-alive fires every 600 seconds.
    EXPECT_FALSE(m_rig.session.state().signOnInProgress());
    EXPECT_TRUE(m_rig.session.relay().relayEnabled);
    EXPECT_TRUE(m_rig.console.trayOnline());
    EXPECT_TRUE(m_rig.keepAliveTimer.isEnabled());
    EXPECT_EQ(m_rig.keepAliveTimer.interval(), 600U * 1000);
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Добро пожаловать в ICQ чат!!!")));
}

// signOn runs the whole sequence above. Receiving server families a second time sends only the
// versions, with no second rate or list request.
TEST_F(OscarSessionTest, RepeatedServerFamiliesSendOnlyTheFamilyVersions) {
    m_peer.signOn();
    m_peer.injectSnac(kSnac_01_03_ServerFamilies, test::serverFamiliesData());
    m_peer.expectSnac(kSnac_01_17_FamilyVersions);
    m_peer.expectNothing();
}

// An error TLV beats the address and cookie in the same reply. No BOS target is added and the
// caption goes back to its idle text.
TEST_F(OscarSessionTest, LoginErrorLeavesTheLoginConnectionAndResetsTheButton) {
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(4, ByteWriter{}
                         .tlv(0x0005, asBytes("127.0.0.1:5191"))
                         .tlv(0x0006, test::testCookie())
                         .tlv(0x0008, {0x00, 0x01})
                         .bytes);
    EXPECT_EQ(m_rig.connection.targets().size(), 1U);
    EXPECT_FALSE(m_rig.session.state().bosStage());
    EXPECT_EQ(m_rig.window.buttonCaption(), "ICQ");
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Неверный UIN!")));
}

// An address without a port keeps the session on the login connection, and the console line quotes
// the address as received.
TEST_F(OscarSessionTest, BosAddressWithoutPortWritesALineAndStays) {
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(4, test::loginReplyPayload("127.0.0.1"));
    EXPECT_EQ(m_rig.connection.targets().size(), 1U);
    EXPECT_FALSE(m_rig.session.state().bosStage());
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Неверный адрес сервера: 127.0.0.1")));
}

// Disconnect reason 1 after sign-on ends the session. The keep-alive and timeout timers stop, and
// both the reason line and the stop line are written.
TEST_F(OscarSessionTest, UinSignedOnElsewhereStopsTheSession) {
    m_peer.signOn();
    m_peer.inject(4, ByteWriter{}.tlv(0x0009, {0x00, 0x01}).bytes);
    EXPECT_FALSE(m_rig.session.state().sessionActive());
    EXPECT_EQ(m_rig.window.buttonCaption(), "ICQ");
    EXPECT_FALSE(m_rig.keepAliveTimer.isEnabled());
    EXPECT_FALSE(m_rig.timeoutTimer.isEnabled());
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Этот UIN используется другим клиентом.")));
    EXPECT_TRUE(m_rig.consoleHas(cp1251::fromUtf8("Клиент отключен.")));
}

// A hello with version 2 still parses, but the session refuses it. It sends no login frame and
// asks for a retry instead.
TEST_F(OscarSessionTest, WrongFlapVersionInTheHelloSendsNothing) {
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, Bytes{0, 0, 0, 2});
    m_peer.expectNothing();
    EXPECT_TRUE(m_rig.consoleHas(
        cp1251::fromUtf8("Сервер не дает запрос на соединение.\r\nПовторите попытку соединения.")));
}

// An empty password and an unknown UIN without a nick are refused for different reasons, and
// neither refusal opens a connection.
TEST_F(OscarSessionTest, MissingAccountDataRefusesTheConnect) {
    const std::string caption = cp1251::fromUtf8("Подключение невозможно");
    m_rig.account.set("123456", "", "Bot");
    m_rig.session.startSession();
    m_rig.account.set("777", "pw", ""); // unknown UIN without a nick
    m_rig.session.startSession();

    const auto refusals = m_rig.window.refusals();
    ASSERT_EQ(refusals.size(), 2U);
    EXPECT_EQ(refusals[0].text, cp1251::fromUtf8("Введите UIN и пароль."));
    EXPECT_EQ(refusals[1].text,
              cp1251::fromUtf8("Пользователь не найден в списке. Введите UIN и ник для добавления."));
    EXPECT_EQ(refusals[1].caption, caption);
    EXPECT_TRUE(m_rig.connection.targets().empty());
    EXPECT_FALSE(m_rig.session.state().sessionActive());
}

// A retry exists only after a refusal. Cancelling the dialog clears it, and one confirmation uses
// it up.
TEST_F(OscarSessionTest, ConfirmingTheAccountDialogRetriesOnlyARefusedConnect) {
    // Confirming without a refusal before it connects nothing.
    m_rig.session.accountConfirmed();
    EXPECT_TRUE(m_rig.connection.targets().empty());

    m_rig.account.set("", "", "");
    m_rig.session.startSession();
    m_rig.session.accountDialogCancelled();
    m_rig.account.set("123456", "secret", "Bot");
    m_rig.session.accountConfirmed();
    EXPECT_TRUE(m_rig.connection.targets().empty()) << "a cancelled dialog drops the retry";

    m_rig.account.set("", "", "");
    m_rig.session.startSession();
    m_rig.account.set("123456", "secret", "Bot");
    m_rig.session.accountConfirmed();
    ASSERT_EQ(m_rig.connection.targets().size(), 1U);
    EXPECT_TRUE(m_rig.session.offersStop());
    EXPECT_EQ(m_rig.window.buttonCaption(), "STOP");

    // The retry was used up: a second confirmation does not connect again.
    m_rig.session.accountConfirmed();
    EXPECT_EQ(m_rig.connection.targets().size(), 1U);
}

// The empty nick is filled from the contact list, but the title and console were built from the
// empty value. That is why texts[3] is empty and the title has two spaces.
TEST_F(OscarSessionTest, KnownUinWithoutNickTakesTheListsNick) {
    ASSERT_EQ(m_rig.contacts.add("123456", "Chatbot"), AddResult::Added);
    m_rig.account.set("123456", "secret", "");
    m_rig.session.startSession();
    EXPECT_EQ(m_rig.account.nick(), "Chatbot");
    // Title and console show the nick the dialog held when the session started: none yet.
    EXPECT_EQ(m_rig.window.title(), "Velmora -  (123456)");
    const auto texts = m_rig.consoleTexts();
    ASSERT_GE(texts.size(), 4U);
    EXPECT_EQ(texts[2], "123456");
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(m_rig.connection.targets().size(), 1U);
}

// XOR roasting keeps the length, so a 40-character password arrives as 31 roasted bytes.
TEST_F(OscarSessionTest, CredentialsAreCutToThirtyOneCharacters) {
    m_rig.account.set("123456", std::string(40, 'p'), "Bot");
    m_rig.session.startSession();
    m_peer.accept();
    m_peer.inject(1, test::helloPayload());
    const Bytes login = m_peer.expectFrame(FlapChannel::SignOn);
    ByteReader reader(login);
    ASSERT_TRUE(reader.skip(4));
    const TlvRun tlvs(reader);
    ASSERT_TRUE(tlvs.find(0x0002));
    EXPECT_EQ(tlvs.find(0x0002)->value.size(), 31U);
}

// While a session is active, the connect action stops it, and no second target is added.
TEST_F(OscarSessionTest, StopWhileActiveAndConnectAfterStop) {
    m_rig.session.startSession();
    EXPECT_EQ(m_rig.window.buttonCaption(), "STOP");
    m_rig.session.startSession(); // the connect action while active stops instead
    EXPECT_FALSE(m_rig.session.state().sessionActive());
    EXPECT_EQ(m_rig.window.buttonCaption(), "ICQ");
    EXPECT_EQ(m_rig.connection.targets().size(), 1U);

    // A connect event arriving after the stop closes the socket again and starts nothing.
    m_peer.accept();
    EXPECT_FALSE(m_rig.connection.isOpen());
    EXPECT_FALSE(m_rig.dispatcherTimer.isEnabled());
    EXPECT_FALSE(m_rig.session.state().signOnInProgress());
}

TEST_F(OscarSessionTest, FramesFromTheSocketReachTheDispatcherInOrder) {
    m_rig.session.startSession();
    m_peer.accept();
    // Two frames in one read event: a keep-alive frame (ignored) and the hello behind it.
    const Bytes bytes{kFlapStartByte, 5, 0, 0, 0, 0, kFlapStartByte, 1, 0, 1, 0, 4, 0, 0, 0, 1};
    // Both frames arrive in one read. onReadable splits them into the frame queue, and
    // dispatchQueuedFrames handles them on the test thread in arrival order.
    m_rig.connection.queueIncoming(bytes);
    m_rig.session.onReadable();
    m_rig.session.dispatchQueuedFrames();
    m_peer.expectFrame(FlapChannel::SignOn);
}

// Here the frame is handled on the dispatcher's own worker thread, racing with the operator's
// button press on the test thread.
TEST(OscarSessionThreadTest, DispatcherThreadStopsWhileTheOperatorConnects) {
    test::SessionRig rig;
    test::ScriptedPeer peer(rig);
    peer.signOn();
    ReceivedFrame signedOnElsewhere;
    signedOnElsewhere.channel = 4;
    signedOnElsewhere.payload = ByteWriter{}.tlv(0x0009, {0x00, 0x01}).bytes;
    // The disconnect frame goes straight into the frame queue, bypassing the socket, so only the
    // timer decides when it is handled.
    ASSERT_EQ(rig.frames.push(ReceivedFrame(signedOnElsewhere)), FramePushResult::Queued);

    // Timer1 wakes the dispatcher's worker thread; the operator presses the button meanwhile.
    rig.dispatcherTimer.fire();
    rig.session.startSession();

    // The worker has handled the reason once a stop line follows it.
    const std::string reason = cp1251::fromUtf8("Этот UIN используется другим клиентом.");
    const std::string stopped = cp1251::fromUtf8("Клиент отключен.");
    // Looks for the stop line after the reason line, so an earlier stop line from the operator's
    // action does not count.
    const auto workerStopped = [&] {
        const auto lines = rig.consoleTexts();
        const auto reasonAt = std::find(lines.begin(), lines.end(), reason);
        return reasonAt != lines.end() && std::find(reasonAt, lines.end(), stopped) != lines.end();
    };
    ASSERT_TRUE(test::eventually(workerStopped))
        << "the dispatcher thread never handled the disconnect reason";
    // Either the operator's action stopped the session first and the worker stopped it again,
    // or the worker stopped it first and the operator's action started a new one: never a lasting
    // mix. The worker may still be between its line and the caption when the line shows.
    const auto consistent = [&] {
        const bool active = rig.session.state().sessionActive();
        return active == (rig.window.buttonCaption() == "STOP") && active == rig.connection.isOpen();
    };
    EXPECT_TRUE(test::eventually(consistent))
        << "active " << rig.session.state().sessionActive() << ", caption " << rig.window.buttonCaption()
        << ", connection open " << rig.connection.isOpen();
}

} // namespace
} // namespace velmora
