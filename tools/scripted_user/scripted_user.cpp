// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/scripted_user/scripted_user.h"

#include "oscar/session/rate_info.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/login_tlvs.h"
#include "oscar/wire/password_roasting.h"
#include "oscar/wire/snac_ids.h"
#include "oscar/wire/tlv.h"
#include "tools/link/flap_link.h"
#include "tools/link/payload_writer.h"
#include "tools/link/rate_class_wire.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <charconv>

namespace velmora {
namespace {

constexpr std::string_view kClientName = "velmora scripted user";

/// Family versions the user asks for in 01,17 and reports in 01,02.
struct FamilyVersion {
    std::uint16_t family;
    std::uint16_t version;
};
// This table serves two messages: the 01,17 answer copies only the families the server's 01,03
// names, while 01,02 names all six.
constexpr std::array<FamilyVersion, 6> kFamilyVersions{{
    {kSnacFamily_01_Service, 4},
    {kSnacFamily_02_Location, 1},
    {kSnacFamily_03_Buddy, 1},
    {kSnacFamily_04_Icbm, 1},
    {kSnacFamily_13_ServerList, 4},
    {kSnacFamily_15_IcqExtensions, 1},
}};
constexpr std::uint16_t kToolId = 0x0110;
constexpr std::uint16_t kToolVersion = 0x028A;

// Eight random bytes per outgoing message, used as its 04,06 cookie.
std::array<std::uint8_t, 8> randomCookie() {
    std::array<std::uint8_t, 8> cookie{};
    for (std::uint8_t& byte : cookie)
        byte = static_cast<std::uint8_t>(QRandomGenerator::global()->bounded(256));
    return cookie;
}

} // namespace

ScriptedUser::ScriptedUser(std::string uin, std::string password)
    : m_uin(std::move(uin)), m_password(std::move(password)) {}

ScriptedUser::~ScriptedUser() = default;

// Clears everything a previous login left behind. The old link is retired first, so its close no
// longer counts; then the result, cookie and disconnect reason are reset before the first
// connection.
void ScriptedUser::startLogin(const std::string& host, std::uint16_t port) {
    retireLink();
    m_loginResult.reset();
    m_cookie.clear();
    m_disconnectReason.reset();
    connectTo(host, port, Stage::LoginHello);
}

LoginResult ScriptedUser::login(const std::string& host, std::uint16_t port,
                                std::chrono::milliseconds timeout) {
    startLogin(host, port);
    // finishLogin sets the result on success and on every failure path, so this wait ends as soon
    // as the login settles. On the deadline, the stage order tells which server was being talked
    // to: any stage up to LoginReply means the login server.
    if (!waitUntil([this] { return m_loginResult.has_value(); }, timeout)) {
        const std::string where = m_stage <= Stage::LoginReply ? "login server" : "BOS server";
        retireLink();
        m_stage = Stage::Ended;
        m_loginResult =
            LoginResult{LoginStatus::TimedOut, 0, "no sign-on within the deadline (at the " + where + ")"};
    }
    return *m_loginResult;
}

bool ScriptedUser::isSignedOn() const { return m_stage == Stage::SignedOn && isConnected(); }

bool ScriptedUser::isConnected() const { return m_link && m_link->isOpen(); }

std::optional<std::uint32_t> ScriptedUser::sendMessage(std::string_view recipient, std::string_view text,
                                                       TextEncoding encoding) {
    if (!isSignedOn()) return std::nullopt;
    // The request id is used up only when encoding succeeds, so refused messages leave no gap. The
    // returned id matches the requestId of a later 04,01 error in waitForMessageError.
    const std::uint32_t requestId = m_nextRequestId;
    const auto payload = encodeOutgoingMessage(randomCookie(), requestId, recipient, text, encoding);
    if (!payload) return std::nullopt;
    ++m_nextRequestId;
    sendPayload(*payload);
    return requestId;
}

bool ScriptedUser::sendAuthorizationReply(std::string_view recipient, bool granted, std::string_view reason) {
    // The recipient must fit a one-byte screen name length and the reason a 16-bit length. The
    // reply goes out with request id 0.
    if (!isSignedOn() || recipient.empty() || recipient.size() > 0xFF || reason.size() > 0xFF00) return false;
    PayloadWriter out(kSnac_13_1A_AuthorizationReply, 0);
    out.putScreenName(recipient);
    out.putU8(granted ? 1 : 0);
    out.putU16(static_cast<std::uint16_t>(reason.size()));
    out.putBytes(reason);
    sendPayload(out.data());
    return true;
}

// Sends an empty 02,02. Each 02,03 answer raises a counter that waitForKeepAliveAnswer consumes
// one at a time.
bool ScriptedUser::sendKeepAliveProbe() { return sendSnac(kSnac_02_02_KeepAliveProbe, 0, {}); }

bool ScriptedUser::sendSnac(SnacId id, std::uint32_t requestId, std::span<const std::uint8_t> data) {
    if (!isSignedOn()) return false;
    PayloadWriter out(id, requestId);
    out.putBytes(data);
    sendPayload(out.data());
    return true;
}

void ScriptedUser::signOff() {
    // With no open link this does nothing. Otherwise the sign-off frame is queued and the link
    // closes once writes finish; that close reaches onClosed, which calls the disconnect handler
    // if the user was signed on.
    if (m_link && m_link->isOpen()) {
        (void)m_link->sendFrame(FlapChannel::SignOff, {});
        m_link->closeAfterWrites();
    }
}

void ScriptedUser::setMessageHandler(std::function<void(const ReceivedMessage&)> handler) {
    m_messageHandler = std::move(handler);
}

void ScriptedUser::setDisconnectHandler(std::function<void()> handler) {
    m_disconnectHandler = std::move(handler);
}

std::optional<ReceivedMessage> ScriptedUser::waitForMessage(std::chrono::milliseconds timeout) {
    // A message reaches this queue only while no message handler is set; when one is set, onSnac
    // hands every message to it instead.
    return takeFirst(m_messages, timeout);
}

std::optional<MessageError> ScriptedUser::waitForMessageError(std::chrono::milliseconds timeout) {
    return takeFirst(m_messageErrors, timeout);
}

std::optional<ReceivedRateChange> ScriptedUser::waitForRateChange(std::chrono::milliseconds timeout) {
    return takeFirst(m_rateChanges, timeout);
}

std::optional<PresenceChange> ScriptedUser::waitForPresence(std::chrono::milliseconds timeout) {
    return takeFirst(m_presence, timeout);
}

std::optional<ReceivedSnac> ScriptedUser::waitForOtherSnac(std::chrono::milliseconds timeout) {
    return takeFirst(m_otherSnacs, timeout);
}

bool ScriptedUser::waitForKeepAliveAnswer(std::chrono::milliseconds timeout) {
    if (!waitUntil([this] { return m_keepAliveAnswers > 0; }, timeout)) return false;
    --m_keepAliveAnswers;
    return true;
}

bool ScriptedUser::waitForDisconnect(std::chrono::milliseconds timeout) {
    return waitUntil([this] { return !isConnected(); }, timeout);
}

bool ScriptedUser::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Own events wake the loop at once; the poll catches conditions that other objects on the
    // thread change (a local server, another user).
    constexpr std::chrono::milliseconds kPoll{10};
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeout);
    QTimer poll;
    poll.start(kPoll);
    // done is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout. Each round's loop quits on the deadline, the poll or wake(). The
    // previous m_waitLoop is saved and restored, so a wait nested inside a handler wakes the
    // innermost loop and then hands back to the outer one.
    while (!done()) {
        if (!deadline.isActive()) return false;
        QEventLoop loop;
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
        QEventLoop* outer = m_waitLoop;
        m_waitLoop = &loop;
        loop.exec();
        m_waitLoop = outer;
    }
    return true;
}

template <typename T>
std::optional<T> ScriptedUser::takeFirst(std::deque<T>& queue, std::chrono::milliseconds timeout) {
    if (!waitUntil([&queue] { return !queue.empty(); }, timeout)) return std::nullopt;
    T first = std::move(queue.front());
    queue.pop_front();
    return first;
}

void ScriptedUser::connectTo(const std::string& host, std::uint16_t port, Stage stage) {
    // Every connection gets a fresh FlapLink. The handlers capture its address and compare it with
    // m_link, so events from a retired link are dropped. m_linkConnected later tells a failed
    // connection from one the server closed.
    m_stage = stage;
    m_linkConnected = false;
    auto socket = std::make_unique<QTcpSocket>();
    QTcpSocket* raw = socket.get();
    m_link = std::make_unique<FlapLink>(std::move(socket));
    const FlapLink* link = m_link.get();
    m_link->setHandlers({
        .connected = [this, link] { m_linkConnected = link == m_link.get(); },
        .frame = [this, link](ReceivedFrame& frame) { onFrame(link, frame); },
        .badStartByte =
            [this, link] {
                if (link != m_link.get()) return;
                // Before sign-on, this ends the login as OutOfStep; in every case the link is
                // aborted.
                if (m_stage != Stage::SignedOn)
                    finishLogin(LoginStatus::OutOfStep, "bad start byte from the server");
                m_link->abort();
            },
        .closed = [this, link] { onClosed(link); },
    });
    // A numeric address needs no name lookup, which would run on a thread of its own.
    const QHostAddress address(QString::fromStdString(host));
    // QHostAddress is null when the text is not a numeric address; only then is the name passed on
    // for lookup.
    if (address.isNull())
        raw->connectToHost(QString::fromStdString(host), port);
    else
        raw->connectToHost(address, port);
}

void ScriptedUser::onFrame(const FlapLink* link, const ReceivedFrame& frame) {
    // Frames from a retired link are ignored. Every other frame ends with wake(), so a running
    // waitUntil re-checks its condition.
    if (link != m_link.get()) return;
    switch (channelOf(frame)) {
    case FlapChannel::SignOn:
        onSignOnFrame(frame);
        break;
    case FlapChannel::SnacData: {
        ByteReader reader(frame.payload);
        const auto header = parseSnacHeader(reader);
        // A frame whose SNAC header cannot be read is dropped; otherwise the rest of the payload
        // is the SNAC data.
        if (header) onSnac(*header, *reader.readBytes(reader.remaining()));
        break;
    }
    case FlapChannel::SignOff:
        // At LoginReply, a sign-off frame carries the login reply itself. Later, it may carry a
        // disconnect reason, which stays empty when its value is shorter than 2 bytes.
        if (m_stage == Stage::LoginReply) {
            onLoginReply(frame);
        } else if (const auto reason = TlvRun(ByteReader(frame.payload)).find(kTlvDisconnectReason)) {
            ByteReader value = reason->reader();
            m_disconnectReason = value.readU16();
        }
        break;
    case FlapChannel::KeepAlive:
        ++m_keepAliveFrames;
        break;
    default:
        break;
    }
    wake();
}

void ScriptedUser::onSignOnFrame(const ReceivedFrame& frame) {
    // A server hello has exactly kHelloSize bytes. A payload of any other size is taken as the
    // login reply when one is due, and otherwise ignored.
    if (frame.payload.size() != kHelloSize) {
        if (m_stage == Stage::LoginReply) onLoginReply(frame); // the reply may come on channel 1 too
        return;
    }
    PayloadWriter out;
    out.putU32(kFlapVersion);
    // The login server is answered with the UIN, roasted password and client name; the BOS server
    // is answered with the cookie from the login reply. The stage moves on at once, so a repeated
    // hello gets no second answer.
    if (m_stage == Stage::LoginHello) {
        const std::vector<std::uint8_t> roasted = roastPassword(m_password);
        out.putTlvBytes(kTlvUin, m_uin);
        out.putTlvBytes(kTlvRoastedPassword, roasted);
        out.putTlvBytes(kTlvClientName, kClientName);
        m_stage = Stage::LoginReply;
    } else if (m_stage == Stage::BosHello) {
        out.putTlvBytes(kTlvCookie, m_cookie);
        m_stage = Stage::Families;
    } else {
        return; // a hello out of turn needs no answer
    }
    (void)m_link->sendFrame(FlapChannel::SignOn, out.data());
}

void ScriptedUser::onLoginReply(const ReceivedFrame& frame) {
    const TlvRun reply{ByteReader(frame.payload)};
    // An error TLV ends the login as Refused, with the error code, or 0 when its value is shorter
    // than 2 bytes.
    if (const auto error = reply.find(kTlvError)) {
        ByteReader value = error->reader();
        const auto code = value.readU16();
        finishLogin(LoginStatus::Refused, "the login server refused the login", code.value_or(0));
        return;
    }
    const auto address = reply.find(kTlvBosAddress);
    const auto cookie = reply.find(kTlvCookie);
    if (!address || !cookie) {
        finishLogin(LoginStatus::ProtocolError, "login reply without BOS address or cookie");
        return;
    }
    const std::string text(address->value.begin(), address->value.end());
    const std::size_t colon = text.find(':');
    std::uint16_t port = 0;
    const char* portEnd = text.data() + text.size();
    // The address is "host:port", split at the first colon, and from_chars must use every
    // character after the colon. For "bos:5190" the host is "bos" and the port is 5190. A port
    // above 65535 is out of range, leaves port at 0 and is refused as well.
    if (colon == std::string::npos ||
        std::from_chars(text.data() + colon + 1, portEnd, port).ptr != portEnd || port == 0) {
        finishLogin(LoginStatus::ProtocolError, "BOS address without a port: " + text);
        return;
    }
    m_cookie.assign(cookie->value.begin(), cookie->value.end());
    // The login link is retired before the BOS connection replaces it, so its coming close is not
    // taken for a failure.
    retireLink();
    connectTo(text.substr(0, colon), port, Stage::BosHello);
}

void ScriptedUser::onSnac(const SnacHeader& header, std::span<const std::uint8_t> data) {
    // Until sign-on finishes, every SNAC goes to the sign-on sequence and none is queued.
    if (m_stage != Stage::SignedOn) {
        onSignOnSnac(header, data);
        return;
    }
    ByteReader reader(data);
    switch (header.id.key()) {
    case kSnac_04_07_IncomingMessage.key():
        if (const auto messages = decodeIncomingMessage(data)) {
            for (const ReceivedMessage& message : *messages) {
                if (m_messageHandler)
                    m_messageHandler(message);
                else
                    m_messages.push_back(message);
            }
        }
        return;
    case kSnac_04_01_MessageError.key():
        if (const auto code = reader.readU16()) m_messageErrors.push_back({header.requestId, *code});
        return;
    case kSnac_01_0A_RateChange.key(): {
        ReceivedRateChange change;
        // With the prefixed flag set, a length-prefixed block comes before the data and is
        // skipped. The whole SNAC is rebuilt from its header and data into change.snac.
        change.prefixed = (header.flags & kSnacFlagPrefixedBlock) != 0;
        if (change.prefixed) {
            const auto blockLength = reader.readU16();
            if (!blockLength || !reader.skip(*blockLength)) return;
        }
        const auto code = reader.readU16();
        const auto record = readRateClassRecord(reader);
        if (!code || !record) return;
        change.code = *code;
        change.record = *record;
        PayloadWriter whole(header.id, header.requestId, header.flags);
        whole.putBytes(data);
        change.snac = whole.take();
        m_rateChanges.push_back(std::move(change));
        return;
    }
    case kSnac_03_0B_ContactArrived.key():
    case kSnac_03_0C_ContactDeparted.key():
        // Only the leading screen name is read; the flag is true for 03,0B and false for 03,0C.
        if (const auto uin = reader.readU8Prefixed())
            m_presence.push_back(
                {std::string(uin->begin(), uin->end()), header.id == kSnac_03_0B_ContactArrived});
        return;
    case kSnac_02_03_KeepAliveAnswer.key():
        ++m_keepAliveAnswers;
        return;
    default:
        // Every other SNAC is kept whole, with its id, flags, request id and data, for
        // waitForOtherSnac.
        m_otherSnacs.push_back({header.id, header.flags, header.requestId, {data.begin(), data.end()}});
        return;
    }
}

void ScriptedUser::onSignOnSnac(const SnacHeader& header, std::span<const std::uint8_t> data) {
    // Sign-on follows a fixed order. 01,03 is answered with versions and a rate request, 01,07
    // with a list request, and 13,06 with activation and client ready. A SNAC that does not match
    // the current stage is ignored, and the family list is read until a 16-bit read fails.
    if (m_stage == Stage::Families && header.id == kSnac_01_03_ServerFamilies) {
        ByteReader families(data);
        PayloadWriter versions(kSnac_01_17_FamilyVersions, 0);
        while (const auto family = families.readU16()) {
            for (const FamilyVersion& known : kFamilyVersions) {
                if (known.family != *family) continue;
                versions.putU16(known.family);
                versions.putU16(known.version);
            }
        }
        sendPayload(versions.data());
        sendPayload(PayloadWriter(kSnac_01_06_RateInfoRequest, 0).data());
        m_stage = Stage::RateInfo;
    } else if (m_stage == Stage::RateInfo && header.id == kSnac_01_07_RateInfo) {
        sendPayload(PayloadWriter(kSnac_13_04_RequestList, 0).data());
        m_stage = Stage::ServerList;
    } else if (m_stage == Stage::ServerList && header.id == kSnac_13_06_ServerList) {
        PayloadWriter activate(kSnac_13_07_ActivateList, 0);
        sendPayload(activate.data());
        PayloadWriter ready(kSnac_01_02_ClientReady, 0);
        // Client ready names every known family with its version and the tool id and version,
        // whatever the server offered.
        for (const FamilyVersion& known : kFamilyVersions) {
            ready.putU16(known.family);
            ready.putU16(known.version);
            ready.putU16(kToolId);
            ready.putU16(kToolVersion);
        }
        sendPayload(ready.data());
        m_stage = Stage::SignedOn;
        finishLogin(LoginStatus::SignedOn, "signed on");
    }
}

void ScriptedUser::onClosed(const FlapLink* link) {
    if (link != m_link.get()) return;
    // Taken before the stage becomes Ended, so the disconnect handler fires only for a drop after
    // a completed sign-on, never for a failed login.
    const bool wasSignedOn = m_stage == Stage::SignedOn;
    if (!m_loginResult) {
        const std::string server = m_stage <= Stage::LoginReply ? "login server" : "BOS server";
        // A close with no login result yet settles it: ConnectionClosed if the TCP connection had
        // been made, ConnectionFailed if it never was.
        if (m_linkConnected)
            finishLogin(LoginStatus::ConnectionClosed, "the " + server + " closed the connection");
        else
            finishLogin(LoginStatus::ConnectionFailed, "no connection to the " + server);
    }
    m_stage = Stage::Ended;
    if (wasSignedOn && m_disconnectHandler) m_disconnectHandler();
    wake();
}

void ScriptedUser::sendPayload(std::span<const std::uint8_t> payload) {
    if (m_link) (void)m_link->sendFrame(FlapChannel::SnacData, payload);
}

void ScriptedUser::finishLogin(LoginStatus status, std::string detail, std::uint16_t errorCode) {
    // Only the first result counts, so a close that follows a refusal keeps the refusal.
    if (m_loginResult) return;
    m_loginResult = LoginResult{status, errorCode, std::move(detail)};
    if (status != LoginStatus::SignedOn) {
        m_stage = Stage::Ended;
        if (m_link) m_link->abort(); // a failed login leaves nothing to talk about
    }
    wake();
}

void ScriptedUser::retireLink() {
    if (!m_link) return;
    // Moved away first, so that the close this causes is not taken for the current link's.
    m_retired.push_back(std::move(m_link));
    m_retired.back()->abort();
    // Deletion waits for the event loop, because retireLink runs inside the link's own frame
    // handler through onLoginReply; destroying the link at once would delete it while its callback
    // is still running. The timer is tied to m_context.
    QTimer::singleShot(0, &m_context, [this] { m_retired.clear(); });
}

void ScriptedUser::wake() {
    // Quits only the innermost waitUntil loop; with no wait running it does nothing.
    if (m_waitLoop) m_waitLoop->quit();
}

} // namespace velmora
