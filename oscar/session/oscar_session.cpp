// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/oscar_session.h"

#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "common/system_line.h"
#include "common/timer.h"
#include "contacts/contact_list.h"
#include "oscar/received_frame.h"
#include "oscar/roster/roster_parse.h"
#include "oscar/roster/server_list_edit.h"
#include "oscar/session/sign_on.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/request_ids.h"
#include "rate/pacing.h"
#include "rate/send_queue.h"

namespace velmora {

namespace {

// A hello with any other version gets a console message, and nothing is sent.
constexpr std::uint32_t kSupportedFlapVersion = 1;
/// Separates the sessions in the console and the history.
constexpr std::size_t kSeparatorWidth = 80;
/// 13,06: a uint8 list version, then the uint16 item count, then the items.
constexpr std::size_t kServerListVersionSize = 1;
// The items start after the 1-byte version and the 2-byte count: 1 + 2 = 3.
constexpr std::size_t kServerListItemsOffset = 3;

} // namespace

// The parts are wired to each other and to the ports by reference; the frame reader's callback
// restarts the session (stopSession, then startSession), and the dispatcher hands each queued
// frame to handleFrame, with a second callback that resumes the frame reader on the connection.
OscarSession::OscarSession(SessionPorts ports, SessionServices services, SessionTimers timers,
                           LoginServer loginServer)
    : m_connection(ports.connection), m_console(ports.console), m_window(ports.window),
      m_ownAccount(ports.ownAccount), m_contacts(services.contacts), m_settings(services.settings),
      m_sendQueue(services.sendQueue), m_pacing(services.pacing), m_builder(services.packetBuilder),
      m_timers(timers), m_loginServer(std::move(loginServer)), m_state(ports.window),
      m_messageSender(services.packetBuilder, m_state, services.contacts, &ports.connection),
      m_incomingMessages(m_relay, services.settings, services.contacts, ports.console, ports.clock,
                         ports.chatEngine, m_messageSender,
                         [this](const std::string& uin) { addContactToServerList(uin); }),
      m_supervision(timers, ports.connection, services.packetBuilder, services.settings, ports.console,
                    m_state, *this),
      m_snacDispatcher(m_state, services.settings, services.contacts, ports.console, services.rateLimiter,
                       services.pacing, services.sendQueue, m_supervision, *this),
      m_frameReader(services.frameQueue, ports.console, services.settings, m_state,
                    [this] {
                        stopSession();
                        startSession();
                    }),
      m_dispatcher(
          services.frameQueue, ports.clock, timers.dispatcher,
          [this](const ReceivedFrame& frame) { handleFrame(frame); }, kDispatchRunWait,
          [this] { m_frameReader.resume(m_connection); }) {
    // From here on connection events reach this session; the destructor unregisters it, so that
    // none arrives after it is gone.
    m_connection.setEvents(this);
}

OscarSession::~OscarSession() { m_connection.setEvents(nullptr); }

void OscarSession::startSession() {
    m_console.setTrayOnline(false);
    {
        std::lock_guard lock(m_controlMutex);
        // startSession doubles as the button's action: while the button offers stop, pressing it
        // stops the session instead of starting one.
        if (m_state.offersStop()) {
            stopLocked();
            return;
        }
        // Any earlier connection and pending supervision are dropped before a new login begins.
        m_connection.close();
        m_supervision.cancelStartupConnect();
        m_supervision.cancel();
    }
    const std::string uin = m_ownAccount.uin();
    const std::string password = m_ownAccount.password();
    const std::string nick = m_ownAccount.nick();
    const std::string refusedCaption = cp1251::fromUtf8("Подключение невозможно");
    // The window opens the account dialog here and may wait for the operator: no lock is held.
    if (uin.empty() || password.empty()) {
        // The flag lets accountConfirmed restart this login once the dialog is confirmed.
        m_connectAfterAccountDialog = true;
        m_window.refuseConnect(cp1251::fromUtf8("Введите UIN и пароль."), refusedCaption);
        return;
    }
    // An empty nick is accepted only when the contact list already knows the own UIN, since the
    // nick is then taken from there.
    if (nick.empty() && !m_contacts.containsUin(uin)) {
        m_connectAfterAccountDialog = true;
        m_window.refuseConnect(
            cp1251::fromUtf8("Пользователь не найден в списке. Введите UIN и ник для добавления."),
            refusedCaption);
        return;
    }

    std::lock_guard lock(m_controlMutex);
    m_roster.reset();
    m_state.apply(SessionEvent::Start);
    // Title and console show the nick the dialog held; an empty one is filled in afterwards.
    m_window.setWindowTitle("Velmora - " + nick + " (" + uin + ")");
    // Packets queued for the previous session are not sent on this one.
    m_sendQueue.clearQueue();
    // The separator, a blank line, the UIN and the nick open the session in the console and, while
    // history is on, in the history.
    writeChatLine(std::string(kSeparatorWidth, '-'));
    writeChatLine("");
    writeChatLine(uin);
    writeChatLine(nick);
    if (nick.empty()) {
        // The contact list knows this UIN, as the check above made sure.
        m_ownAccount.setNick(m_contacts.nickOf(uin));
    } else {
        (void)m_contacts.addOrRename(uin, nick);
    }
    (void)m_contacts.setInChatByUin(uin, true);
    m_console.refreshMemberPanel();
    m_pacing.recomputePacing();
    // Credentials are cut to kCredentialMaxLength before the login frame uses them.
    m_credentials.setOwn(capCredential(uin), capCredential(password));
    // The login server comes first; the cookie and address in its reply lead on to the BOS
    // connection.
    connectToServer(m_loginServer.host, m_loginServer.port);
    m_supervision.onLoginStarted();
}

void OscarSession::stopSession() {
    std::lock_guard lock(m_controlMutex);
    stopLocked();
}

void OscarSession::stopLocked() {
    m_console.setTrayOnline(false);
    // First, so that a connect event from here on closes the socket again.
    m_state.apply(SessionEvent::Stop);
    // Both timers stop here and start again only in onConnected.
    m_timers.dispatcher.stop();
    m_timers.sender.stop();
    m_supervision.cancel();
    m_sendQueue.clearQueue();
    m_connection.close();
    writeSystemLine(cp1251::fromUtf8("Клиент отключен."));
    // With the roster discarded there is no list between sessions, so server list edits do nothing
    // until the next reply fills it.
    m_roster.discard();
}

void OscarSession::discardRoster() { m_roster.discard(); }

void OscarSession::accountConfirmed() {
    // exchange clears the flag as it reads it: only the first confirmation after a refusal
    // restarts the login, and a confirmation without a refusal does nothing.
    if (!m_connectAfterAccountDialog.exchange(false)) return;
    m_state.apply(SessionEvent::Interrupt);
    startSession();
}

void OscarSession::accountDialogCancelled() { m_connectAfterAccountDialog = false; }

void OscarSession::scheduleStartupConnect() { m_supervision.scheduleStartupConnect(); }

void OscarSession::handleFrame(const ReceivedFrame& frame) {
    switch (static_cast<FlapChannel>(frame.channel)) {
    case FlapChannel::SignOn:
        // On channel 1 a payload of exactly the hello size is the hello; any other payload is a
        // login reply.
        if (const auto version = parseServerHello(frame.payload)) {
            onServerHello(*version);
        } else {
            handleLoginReply(frame.payload);
        }
        break;
    case FlapChannel::SnacData:
        m_snacDispatcher.dispatchSnac(frame.payload);
        break;
    case FlapChannel::SignOff:
        // Channel 4 carries the server's sign-off, which is read the same way as a login reply.
        handleLoginReply(frame.payload);
        break;
    default:
        break; // keep-alive frames and unknown channels carry nothing for the program
    }
}

void OscarSession::dispatchQueuedFrames() { m_dispatcher.runOnce(); }

void OscarSession::onConnected() {
    // A stopped session, or one that gave this connection up, wants no connection.
    if (!m_state.apply(SessionEvent::Connected)) {
        m_connection.close();
        m_sendQueue.clearQueue();
        return;
    }
    // Whatever was left of the previous connection's stream does not belong to this one.
    m_frameReader.reset();
    writeSystemLine(cp1251::fromUtf8("Подключились."));
    // The timers run only while connected: onDisconnected and stopLocked stop them again.
    m_timers.dispatcher.start();
    m_timers.sender.start();
    writeSystemLine(cp1251::fromUtf8("Адрес сервера: ") + m_connection.peerAddress() + ":" +
                    std::to_string(m_connection.peerPort()));
}

void OscarSession::onDisconnected() {
    // Tray and console scheme go back to offline on any close, before it is decided whether the
    // close was a loss.
    m_console.setTrayOnline(false);
    m_console.setConsoleScheme(false);
    m_timers.dispatcher.stop();
    m_timers.sender.stop();
    m_connection.close();
    // The login server closes after its reply by design; a BOS server that closes or resets an
    // active session has lost it.
    if (m_state.sessionActive() && m_state.bosStage()) m_supervision.onConnectionLost();
}

void OscarSession::onError(SocketErrorKind kind, int code) { m_supervision.onSocketError(kind, code); }

void OscarSession::onReadable() { m_frameReader.onReadable(m_connection); }

void OscarSession::sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                                      const std::string& text, bool direct, bool relayed) {
    m_messageSender.sendInstantMessage(senderUin, recipientUin, text, direct, relayed);
}

void OscarSession::sendAuthorizationGrant(const std::string& uin) {
    // This differs from grantAuthorizationOnRequest only in the request id it passes.
    m_messageSender.sendAuthorizationGrant(uin, kRequestId_13_1A_Grant);
}

void OscarSession::addContactToServerList(const std::string& uin) {
    // The edit takes a settings snapshot; when the roster holds no list, as between sessions, it
    // sends nothing.
    velmora::addContactToServerList(uin, &m_connection, m_settings.snapshot(), m_roster, m_contacts,
                                    m_builder);
}

void OscarSession::onServerFamilies(std::span<const std::uint8_t> families) {
    m_relay.relayEnabled = true;
    writeSystemLine(cp1251::fromUtf8("Загрузка данных с сервера..."));
    // Family versions are answered on every family list; only the sign-on requests depend on the
    // stage.
    sendFamilyVersions(m_builder, &m_connection, families);
    // A repeated family list during the session asks for nothing more.
    if (m_state.signOnInProgress()) sendSignOnRequests(m_builder, &m_connection);
}

void OscarSession::onServerList(std::span<const std::uint8_t> list) {
    ByteReader reader(list);
    // A successful readU16 after the 1-byte skip proves at least 3 bytes, so
    // subspan(kServerListItemsOffset) stays in range; a shorter list skips the parse.
    if (reader.skip(kServerListVersionSize)) {
        if (const auto count = reader.readU16()) {
            parseRosterReply(*count, list.subspan(kServerListItemsOffset), m_roster, m_contacts,
                             m_settings.snapshot());
        }
    }
    // Only the first list of a login completes the sign-on.
    if (!m_state.apply(SessionEvent::SignedOn)) return;
    // An unreadable list still completes the sign-on, because this step does not depend on the
    // parse above.
    writeChatLine(cp1251::fromUtf8("Добро пожаловать в ICQ чат!!!"));
    m_console.setTrayOnline(true);
    m_supervision.onSignedOn();
    sendSignOnCompletion(m_builder, &m_connection);
}

void OscarSession::onIncomingMessage(std::span<const std::uint8_t> snac) { m_incomingMessages.handle(snac); }

void OscarSession::grantAuthorizationOnRequest(const std::string& uin) {
    m_messageSender.sendAuthorizationGrant(uin, kRequestId_13_1A_GrantOnRequest);
}

void OscarSession::onServerHello(std::uint32_t version) {
    if (version != kSupportedFlapVersion) {
        // One console entry whose text holds the line break.
        writeSystemLine(
            cp1251::fromUtf8("Сервер не дает запрос на соединение.\r\nПовторите попытку соединения."));
        return;
    }
    // On the BOS connection the hello is answered with the cookie that handleLoginReply stored
    // before applying CookieAccepted.
    if (m_state.bosStage()) {
        auto packet = buildCookieFrame(m_builder, m_credentials.authCookie());
        (void)packet.sendPacket(&m_connection);
        return;
    }
    auto packet = buildLoginFrame(m_builder, m_credentials.ownUin(), m_credentials.ownPassword());
    // When the packet cannot be begun, neither the console line nor the frame goes out, and the
    // hello stays unanswered.
    if (!packet) return;
    writeSystemLine(cp1251::fromUtf8("Отправляем UIN и пароль"));
    (void)packet.sendPacket(&m_connection);
}

void OscarSession::handleLoginReply(std::span<const std::uint8_t> payload) {
    // bosStage decides which TLVs count; on the BOS connection only the disconnect reason does.
    LoginReply reply = evaluateLoginReply(payload, m_state.bosStage(), m_credentials.ownUin());
    // Lines are written in reply order before the verdict acts, so a server's reason appears
    // before the stop message.
    for (const LoginLine& line : reply.lines) {
        if (line.chat) {
            writeChatLine(line.text);
        } else {
            writeSystemLine(line.text);
        }
    }
    // resetButton comes only with a 2-byte error code, and Interrupt is applied before the
    // verdict's own handling.
    if (reply.resetButton) m_state.apply(SessionEvent::Interrupt);
    switch (reply.verdict) {
    case LoginVerdict::SignedOnElsewhere:
        stopSession();
        break;
    case LoginVerdict::LoginError:
        m_supervision.onLoginRefused();
        break;
    case LoginVerdict::ConnectBos:
        // The cookie is in place before the stage lets a BOS hello ask for it.
        m_credentials.setAuthCookie(std::move(reply.cookie));
        // The BOS connection opens only when the state accepts the cookie; otherwise the stored
        // cookie stays unused.
        if (m_state.apply(SessionEvent::CookieAccepted)) connectToServer(reply.bosHost, reply.bosPort);
        break;
    // NoCookie, ForeignUin and BadBosAddress land here: their lines are all they produce.
    default:
        break;
    }
}

void OscarSession::connectToServer(const std::string& host, std::uint16_t port) {
    // An open socket is closed first, so each connect starts on the one connection object from a
    // closed state.
    if (m_connection.isOpen()) m_connection.close();
    m_connection.connectTo(host, port);
}

void OscarSession::writeSystemLine(const std::string& text) {
    velmora::writeSystemLine(m_console, m_settings, text);
}

void OscarSession::writeChatLine(const std::string& text) {
    // Chat lines also go to the history only while saveChatHistory is on, and the setting is read
    // on each call.
    m_console.writeConsole(text, m_settings.read([](const Settings& s) { return s.saveChatHistory; }));
}

} // namespace velmora
