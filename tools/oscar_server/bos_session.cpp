// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/bos_session.h"

#include "common/clock.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/login_tlvs.h"
#include "oscar/wire/tlv.h"
#include "tools/link/flap_link.h"
#include "tools/link/payload_writer.h"
#include "tools/link/server_snac_ids.h"
#include "tools/oscar_server/cookie_jar.h"
#include "tools/oscar_server/fault_injection.h"
#include "tools/oscar_server/icbm_relay.h"
#include "tools/oscar_server/online_directory.h"
#include "tools/oscar_server/server_accounts.h"
#include "tools/oscar_server/user_info.h"

#include <QDateTime>
#include <QTcpSocket>

#include <array>
#include <cstdio>

namespace velmora {
namespace {

/// The families the server offers in 01,03.
constexpr std::array<std::uint16_t, 6> kServerFamilies{
    kSnacFamily_01_Service, kSnacFamily_02_Location,   kSnacFamily_03_Buddy,
    kSnacFamily_04_Icbm,    kSnacFamily_13_ServerList, kSnacFamily_15_IcqExtensions,
};

// The sign-on hello is only the FLAP version as a uint32. onCookieFrame requires the client's
// cookie frame to begin with the same value.
std::vector<std::uint8_t> helloPayload() {
    PayloadWriter hello;
    hello.putU32(kFlapVersion);
    return hello.take();
}

/// 02,03: the location limits, which the client only takes as the answer to its probe.
std::vector<std::uint8_t> keepAliveAnswer() {
    // Request id 0 is used for every probe. The same payload also serves as the frame body that
    // injectFault breaks in onClientReady.
    PayloadWriter out(kSnac_02_03_KeepAliveAnswer, 0);
    out.putTlvU16(0x0001, 0x0400); // longest profile
    out.putTlvU16(0x0002, 0x0010); // most capabilities
    return out.take();
}

// Formats the id as two hex pairs: family 0x13, subtype 0x08 gives "13,08".
std::string snacName(SnacId id) {
    char name[12];
    std::snprintf(name, sizeof name, "%02X,%02X", id.family, id.subtype);
    return name;
}

// An unknown code is still logged, by its number.
std::string rateCodeName(std::uint16_t code) {
    switch (code) {
    case kRateCodeWarning:
        return "warning";
    case kRateCodeLimited:
        return "limited";
    case kRateCodeClear:
        return "clear";
    default:
        return "code " + std::to_string(code);
    }
}

} // namespace

// The session owns its link and the classic rate table from the start. The per-client rate state
// (m_rates) is created only once a cookie is redeemed. The handlers capture this; the link is
// destroyed with the session, and its destructor clears the handlers first.
BosSession::BosSession(std::unique_ptr<QTcpSocket> socket, BosContext& context,
                       const MisbehaviourPlan& faults, QObject* parent)
    : QObject(parent), m_context(context), m_faults(faults),
      m_link(std::make_unique<FlapLink>(std::move(socket))), m_rateTable(classicRateTable()) {
    m_link->setHandlers({
        .connected = nullptr,
        .frame = [this](ReceivedFrame& frame) { onFrame(frame); },
        .badStartByte =
            [this] {
                // A stream that is out of step cannot be read again, so the link is aborted and
                // any pending output is dropped.
                log("bos: client stream out of step (bad start byte), closing");
                m_link->abort();
            },
        .closed = [this] { onClosed(); },
    });
    log("bos: connection accepted");
    // The cookie must arrive within cookieTimeout. onCookieFrame stops this timer. A late client
    // gets an orderly close after its pending writes.
    m_cookieTimer.setSingleShot(true);
    connect(&m_cookieTimer, &QTimer::timeout, this, [this] {
        log("bos: no cookie in time, closing");
        m_link->closeAfterWrites();
    });
    m_cookieTimer.start(m_context.cookieTimeout);
    // Silent stalls the link before the hello: the client never receives a byte, but its frames
    // are still read and the cookie timer still runs.
    if (m_faults.applies(Misbehaviour::Silent, MisbehaviourStage::Bos)) {
        log("bos: misbehaving: silent");
        m_link->stall();
        return;
    }
    // The pause is set before the hello, so the hello also goes out one byte at a time.
    if (m_faults.applies(Misbehaviour::BytePauses, MisbehaviourStage::Bos)) {
        log("bos: misbehaving: byte-pauses");
        m_link->setBytePause(m_faults.bytePause);
    }
    (void)m_link->sendFrame(FlapChannel::SignOn, helloPayload());
}

BosSession::~BosSession() = default;

// The send result is ignored: on a closed or stalled link, or with a payload over kMaxFlapPayload,
// the SNAC is silently lost.
void BosSession::sendSnac(std::span<const std::uint8_t> payload) {
    (void)m_link->sendFrame(FlapChannel::SnacData, payload);
}

// This runs on the older session when the same UIN redeems a cookie again. It sends a sign-off
// frame with TLV 1 holding the UIN and the disconnect reason.
void BosSession::signOffElsewhere() {
    log("bos: " + m_uin + " signed on elsewhere, closing the older session");
    PayloadWriter out;
    out.putTlvBytes(0x0001, m_uin);
    out.putTlvU16(kTlvDisconnectReason, kReasonSignedOnElsewhere);
    (void)m_link->sendFrame(FlapChannel::SignOff, out.data());
    // closeAfterWrites lets the sign-off frame reach the client before the socket closes. onClosed
    // then detaches the session.
    m_link->closeAfterWrites();
}

// Reset closes with a TCP RST through FlapLink::reset. Any other value closes after the pending
// writes.
void BosSession::drop(ConnectionDrop how) {
    log("bos: " + m_uin + (how == ConnectionDrop::Reset ? " reset" : " closed") + " on demand");
    if (how == ConnectionDrop::Reset) {
        m_link->reset();
    } else {
        m_link->closeAfterWrites();
    }
}

// Returns false before sign-on, when there is no rate state yet, or when the snapshot has no
// record for classId. Otherwise it sends one notice built from the class's level at the current
// tick.
bool BosSession::sendRateNotice(std::uint16_t code, RateNoticeForm form, std::uint16_t classId) {
    if (!m_rates) return false;
    const auto record = m_rates->snapshot(classId, m_context.clock.tickMs());
    if (!record) return false;
    sendSnac(encodeRateNotice({code, form, *record}));
    log("rate: " + m_uin + " class " + std::to_string(classId) + " " + rateCodeName(code) +
        (form == RateNoticeForm::Prefixed ? " (prefixed)" : "") + " sent on demand");
    return true;
}

void BosSession::onFrame(ReceivedFrame& frame) {
    switch (channelOf(frame)) {
    case FlapChannel::SignOn:
        // A sign-on frame is read only while no UIN is set, so a second cookie frame on the same
        // connection is ignored.
        if (m_uin.empty()) onCookieFrame(frame);
        return;
    case FlapChannel::SnacData:
        // SNAC data before the cookie is aborted: without a UIN there is no account and no rate
        // state to handle it.
        if (m_uin.empty()) {
            log("bos: SNAC before the cookie, closing");
            m_link->abort();
            return;
        }
        onSnac(frame);
        return;
    case FlapChannel::SignOff:
        log("bos: " + m_uin + " signs off");
        m_link->closeAfterWrites();
        return;
    default:
        return; // keep-alive frames and unknown channels need no answer
    }
}

// The payload is the uint32 version followed by a TLV run. A wrong version, a missing cookie TLV,
// or a redeem that yields no UIN each end in an orderly close.
void BosSession::onCookieFrame(const ReceivedFrame& frame) {
    ByteReader reader(frame.payload);
    const auto version = reader.readU32();
    const auto cookie = version && *version == kFlapVersion ? TlvRun(reader).find(kTlvCookie) : std::nullopt;
    const auto uin = cookie ? m_context.cookies.redeem(cookie->value) : std::nullopt;
    if (!uin) {
        log("bos: unknown or used cookie, closing");
        m_link->closeAfterWrites();
        return;
    }
    m_account = m_context.accounts.find(*uin);
    // A UIN whose account is not found among the accounts also closes the connection, before any
    // sign-on state is set.
    if (m_account == nullptr) {
        log("bos: cookie of a removed account, closing");
        m_link->closeAfterWrites();
        return;
    }
    // From here on the session counts as signed on. The timer stops, the set UIN lets later SNACs
    // through onFrame, and the rate state starts at the current tick.
    m_cookieTimer.stop();
    m_uin = *uin;
    // Wall-clock seconds, truncated to uint32. They are sent later as this UIN's sign-on time in
    // arrivals, messages and authorization notices.
    m_signOnTime = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
    m_rates.emplace(m_rateTable, m_context.clock.tickMs());
    // attach returns any session that already held the UIN. That session is told it signed on
    // elsewhere and closes after its writes.
    if (BosSession* older = m_context.online.attach(m_uin, *this)) older->signOffElsewhere();
    log("bos: " + m_uin + " presented its cookie");

    // The 01,03 reply lists the six families of kServerFamilies, each as a uint16.
    PayloadWriter families(kSnac_01_03_ServerFamilies, 0);
    for (const std::uint16_t family : kServerFamilies)
        families.putU16(family);
    sendSnac(families.data());
}

void BosSession::onSnac(const ReceivedFrame& frame) {
    ByteReader reader(frame.payload);
    const auto header = parseSnacHeader(reader);
    // A SNAC shorter than its header is only logged; the connection stays open.
    if (!header) {
        log("bos: " + m_uin + " sent a SNAC shorter than its header");
        return;
    }
    // m_rates is set whenever m_uin is, and onFrame only lets a SNAC through once m_uin is set.
    // Every SNAC is admitted against the rate state before it is dispatched.
    const RateVerdict verdict = m_rates->admit(header->id, m_context.clock.tickMs());
    // The notices are sent before the verdict is acted on, so a client that is disconnected or has
    // a SNAC dropped still receives the notices.
    for (const RateNotice& notice : verdict.notices) {
        sendSnac(encodeRateNotice(notice));
        log("rate: " + m_uin + " class " + std::to_string(notice.record.classId) + " " +
            rateCodeName(notice.code) + (notice.form == RateNoticeForm::Prefixed ? " (prefixed)" : "") +
            ", level " + std::to_string(notice.record.currentLevel));
    }
    if (verdict.action == RateAction::Disconnect) {
        log("rate: " + m_uin + " below the disconnect level at " + snacName(header->id) + ", closing");
        m_link->closeAfterWrites(); // the notices above still go out
        return;
    }
    if (verdict.action == RateAction::Drop) {
        log("rate: " + m_uin + " limited, " + snacName(header->id) + " dropped");
        return;
    }
    // Everything after the SNAC header is passed on as the SNAC's data.
    dispatch(*header, *reader.readBytes(reader.remaining()));
}

void BosSession::dispatch(const SnacHeader& header, std::span<const std::uint8_t> data) {
    switch (header.id.key()) {
    // The client's data is echoed back unchanged as 01,18 with its request id, so every version it
    // asks for is granted.
    case kSnac_01_17_FamilyVersions.key(): {
        // The versions are accepted as the client lists them.
        PayloadWriter reply(kSnac_01_18_FamilyVersionsReply, header.requestId);
        reply.putBytes(data);
        sendSnac(reply.data());
        return;
    }
    case kSnac_01_06_RateInfoRequest.key(): {
        // The rate info describes the same table that m_rates admits against, so the client sees
        // the limits that are applied.
        PayloadWriter reply(kSnac_01_07_RateInfo, header.requestId);
        writeRateInfo(reply, m_rateTable);
        sendSnac(reply.data());
        return;
    }
    case kSnac_13_04_RequestList.key(): {
        PayloadWriter reply(kSnac_13_06_ServerList, header.requestId);
        m_account->list.writeReply(reply);
        sendSnac(reply.data());
        log("list: " + m_uin + " fetched " + std::to_string(m_account->list.items().size()) + " items");
        return;
    }
    case kSnac_01_02_ClientReady.key():
        onClientReady();
        return;
    case kSnac_02_02_KeepAliveProbe.key():
        // With this fault the probe gets no answer at all, so the client has to notice the missing
        // keep-alive on its own.
        if (m_faults.applies(Misbehaviour::NoKeepAliveAnswer, MisbehaviourStage::Bos)) {
            log("bos: misbehaving: keep-alive probe of " + m_uin + " left unanswered");
            return;
        }
        sendSnac(keepAliveAnswer());
        return;
    case kSnac_04_06_SendMessage.key():
        onMessage(header, data);
        return;
    case kSnac_13_08_AddItem.key():
    case kSnac_13_09_UpdateItem.key():
        onListEdit(header, data);
        return;
    case kSnac_13_1A_AuthorizationReply.key():
        onAuthorizationReply(data);
        return;
    // These SNACs are only logged: there is no reply and no change of state.
    case kSnac_01_08_RateAck.key():
    case kSnac_01_1E_SetStatus.key():
    case kSnac_13_07_ActivateList.key():
    case kSnac_13_11_BeginEdit.key():
    case kSnac_13_12_EndEdit.key():
        log("bos: " + m_uin + " sent " + snacName(header.id) + ", accepted");
        return;
    default:
        log("bos: " + m_uin + " sent " + snacName(header.id) + ", not handled");
        return;
    }
}

void BosSession::onClientReady() {
    // Only the first 01,02 counts. A repeated one changes nothing and sends no more arrivals.
    if (m_ready) return;
    m_ready = true;
    log("bos: " + m_uin + " signed on");
    // Presence goes between every two signed-on accounts, whatever their lists hold.
    for (BosSession* other : m_context.online.all()) {
        if (other == this || !other->isReady()) continue;
        other->sendSnac(encodeArrival(m_uin, m_signOnTime));
        sendSnac(encodeArrival(other->uin(), other->signOnTime()));
    }
    // Faults of the Bos stage start only here, so the client finishes sign-on before it sees the
    // broken stream or the flood.
    const auto fault = m_faults.stage == MisbehaviourStage::Bos ? m_faults.mode : Misbehaviour::None;
    if (fault == Misbehaviour::BadStartByte || fault == Misbehaviour::TruncatedFrame ||
        fault == Misbehaviour::HugeLength || fault == Misbehaviour::Flood) {
        log("bos: misbehaving: " + std::string(misbehaviourName(fault)) + " towards " + m_uin);
        (void)injectFault(*m_link, fault, FlapChannel::SnacData, keepAliveAnswer(), m_faults.floodFrames);
    } else if (fault == Misbehaviour::MessageFlood) {
        log("bos: misbehaving: message-flood of " + std::to_string(m_faults.floodFrames) + " from " +
            m_faults.floodSender + " towards " + m_uin);
        injectMessageFlood(*m_link, m_faults.floodSender, m_signOnTime, m_faults.floodFrames);
    } else if (fault == Misbehaviour::Reset) {
        log("bos: misbehaving: reset towards " + m_uin);
        m_link->reset();
    }
}

void BosSession::onMessage(const SnacHeader& header, std::span<const std::uint8_t> data) {
    // Each failure answers the sender with an ICBM error that carries its request id: an
    // unreadable message or one too long to relay gives bad format, and an offline recipient gives
    // not logged in.
    const auto message = parseOutgoingIcbm(data);
    if (!message) {
        log("message: " + m_uin + " sent a malformed message (request " + std::to_string(header.requestId) +
            ")");
        sendSnac(encodeIcbmError(header.requestId, kIcbmErrorBadFormat));
        return;
    }
    BosSession* recipient = m_context.online.find(message->recipient);
    if (recipient == nullptr) {
        log("message: " + m_uin + " -> " + message->recipient +
            " not delivered, recipient offline (request " + std::to_string(header.requestId) + ")");
        sendSnac(encodeIcbmError(header.requestId, kIcbmErrorNotLoggedIn));
        return;
    }
    const auto incoming = encodeIncomingIcbm(*message, m_uin, m_signOnTime);
    if (!incoming) {
        log("message: " + m_uin + " -> " + message->recipient + " too long to relay");
        sendSnac(encodeIcbmError(header.requestId, kIcbmErrorBadFormat));
        return;
    }
    // The incoming copy goes out on the recipient's link. The sender gets no acknowledgement here.
    recipient->sendSnac(*incoming);
    log("message: " + m_uin + " -> " + message->recipient + " on channel " +
        std::to_string(message->channel) + ", " + std::to_string(message->message.size()) + " bytes");
}

void BosSession::onListEdit(const SnacHeader& header, std::span<const std::uint8_t> data) {
    // One 13,0E ack answers the whole request, with one uint16 result per item in order: three
    // items give three results. An unreadable or empty list gets a single Invalid result instead.
    const bool adding = header.id == kSnac_13_08_AddItem;
    PayloadWriter ack(kSnac_13_0E_EditAck, header.requestId);
    auto items = readListItems(ByteReader(data));
    if (!items || items->empty()) {
        ack.putU16(static_cast<std::uint16_t>(ListEditResult::Invalid));
        log("list: " + m_uin + " sent an unreadable edit");
    } else {
        for (ServerListItem& item : *items) {
            // The name is copied before the item is moved into the list, so the log line can still
            // show it.
            const std::string name = item.name;
            const ListEditResult result =
                adding ? m_account->list.add(std::move(item)) : m_account->list.update(std::move(item));
            ack.putU16(static_cast<std::uint16_t>(result));
            log("list: " + m_uin + (adding ? " add " : " update ") + "\"" + name + "\" result " +
                std::to_string(static_cast<int>(result)));
        }
    }
    sendSnac(ack.data());
}

// An unreadable reply or an offline target is only logged; the sender gets nothing back.
void BosSession::onAuthorizationReply(std::span<const std::uint8_t> data) {
    const auto reply = parseAuthorizationReply(data);
    if (!reply) {
        log("auth: " + m_uin + " sent an unreadable authorization reply");
        return;
    }
    BosSession* target = m_context.online.find(reply->uin);
    if (target == nullptr) {
        log("auth: " + m_uin + " -> " + reply->uin + " dropped, recipient offline");
        return;
    }
    // The target receives the replying UIN, the verdict, the reason and the replier's sign-on
    // time.
    target->sendSnac(encodeAuthorizationMessage(m_uin, reply->granted, reply->reason, m_signOnTime));
    log("auth: " + m_uin + (reply->granted ? " granted " : " denied ") + reply->uin);
}

// FlapLink reports the close once, so this runs once per link. A session that never redeemed a
// cookie only logs.
void BosSession::onClosed() {
    if (!m_uin.empty()) {
        m_context.online.detach(m_uin, *this);
        // A UIN that signed on again elsewhere is still online.
        if (m_ready && m_context.online.find(m_uin) == nullptr) {
            for (BosSession* other : m_context.online.all())
                if (other->isReady()) other->sendSnac(encodeDeparture(m_uin));
        }
    }
    log("bos: " + (m_uin.empty() ? std::string("connection") : m_uin) + " closed");
    // The session deletes itself later, outside the handler, as FlapLink requires; this also
    // destroys the link once the current call has returned.
    deleteLater();
}

void BosSession::log(const std::string& line) const {
    // The log sink is optional; without one, lines are dropped.
    if (m_context.log) m_context.log(line);
}

} // namespace velmora
