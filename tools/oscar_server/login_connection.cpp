// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/login_connection.h"

#include "oscar/wire/login_tlvs.h"
#include "tools/link/flap_link.h"
#include "tools/link/payload_writer.h"
#include "tools/oscar_server/cookie_jar.h"
#include "tools/oscar_server/fault_injection.h"
#include "tools/oscar_server/login_exchange.h"
#include "tools/oscar_server/server_accounts.h"

#include <QTcpSocket>

namespace velmora {

// The link takes ownership of the socket. The handlers are in place before the hello is sent.
LoginConnection::LoginConnection(std::unique_ptr<QTcpSocket> socket, LoginContext& context,
                                 const MisbehaviourPlan& faults, QObject* parent)
    : QObject(parent), m_context(context), m_link(std::make_unique<FlapLink>(std::move(socket))) {
    m_link->setHandlers({
        .connected = nullptr,
        .frame = [this](ReceivedFrame& frame) { onFrame(frame); },
        .badStartByte =
            [this] {
                log("login: client stream out of step (bad start byte), closing");
                // A bad start byte aborts at once, without waiting for pending writes.
                m_link->abort();
            },
        .closed =
            [this] {
                // deleteLater waits for the event loop, so the link whose closed handler is
                // running is not destroyed under it.
                m_closeTimer.stop();
                deleteLater();
            },
    });
    // One single-shot timer covers both waits: it starts with idleTimeout and is restarted with
    // closeDelay once the reply is sent. When it fires, the link closes after its pending writes.
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] { m_link->closeAfterWrites(); });
    m_closeTimer.start(m_context.idleTimeout);
    log("login: connection accepted");

    // The fault plan applies here only when its stage is Login.
    const Misbehaviour fault = faults.stage == MisbehaviourStage::Login ? faults.mode : Misbehaviour::None;
    if (fault != Misbehaviour::None) log("login: misbehaving: " + std::string(misbehaviourName(fault)));
    // A silent connection sends no hello and answers nothing; the idle timer still closes it after
    // idleTimeout.
    if (fault == Misbehaviour::Silent) {
        m_link->stall();
        return;
    }
    if (fault == Misbehaviour::BytePauses) m_link->setBytePause(faults.bytePause);
    // The hello is the FLAP version as a uint32 on channel 1. With no fault, injectFault sends it
    // unchanged.
    PayloadWriter hello;
    hello.putU32(kFlapVersion);
    (void)injectFault(*m_link, fault, FlapChannel::SignOn, hello.data(), faults.floodFrames);
}

LoginConnection::~LoginConnection() = default;

// Only the first login frame gets an answer. Frames after it are ignored until the close.
void LoginConnection::onFrame(const ReceivedFrame& frame) {
    if (m_answered) return;
    if (channelOf(frame) != FlapChannel::SignOn) {
        log("login: frame on channel " + std::to_string(static_cast<int>(frame.channel)) +
            " before login, closing");
        m_link->closeAfterWrites();
        return;
    }
    if (frame.payload.size() == kHelloSize) return; // the client's own hello, not a login frame
    m_answered = true;

    // An unparsable frame is refused as InvalidUin with an empty UIN, so the refusal carries no
    // TLV 1.
    const auto request = parseLoginRequest(frame.payload);
    const std::string uin = request ? request->uin : std::string();
    const auto error =
        request ? checkLogin(m_context.accounts, *request) : std::optional(LoginError::InvalidUin);
    if (error) {
        (void)m_link->sendFrame(FlapChannel::SignOff, encodeLoginRefused(uin, *error));
        log("login: " + (isValidUin(uin) ? uin : std::string("(invalid UIN)")) + " refused, code " +
            std::to_string(static_cast<int>(*error)));
    } else {
        // A cookie is issued only for an accepted login; the BOS port redeems it once.
        const std::vector<std::uint8_t> cookie = m_context.cookies.issue(uin);
        (void)m_link->sendFrame(FlapChannel::SignOff, encodeLoginAccepted(uin, m_context.bosAddress, cookie));
        log("login: " + uin + " accepted, sent to " + m_context.bosAddress);
    }
    // Either reply restarts the timer with closeDelay in place of the idle timeout.
    m_closeTimer.start(m_context.closeDelay);
}

// Nothing is logged when the context's log is empty.
void LoginConnection::log(const std::string& line) const {
    if (m_context.log) m_context.log(line);
}

} // namespace velmora
