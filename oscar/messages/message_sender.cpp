// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/message_sender.h"

#include "contacts/contact_list.h"
#include "oscar/messages/message_split.h"
#include "oscar/packet_builder.h"
#include "oscar/session_state.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/snac_ids.h"

#include <limits>
#include <mutex>

namespace velmora {
namespace {

/// A screen name goes on the wire behind a one-byte length.
constexpr std::size_t kMaxScreenNameBytes = std::numeric_limits<std::uint8_t>::max();

// The capabilities fragment: id, length 1, one capability byte.
constexpr std::uint16_t kCapabilitiesLength = 1;
constexpr std::uint8_t kCapabilityByte = 1;
constexpr std::uint16_t kCharsetAscii = 0;
constexpr std::uint16_t kCharsetSubset = 0;
/// TLV 2 holds both fragment headers and the capability byte besides the text.
constexpr std::size_t kMessageDataOverhead = 4 + kCapabilitiesLength + 4 + kTextFragmentHeaderSize;

/// 13,1A: the request was granted, and no reason text follows.
constexpr std::uint8_t kAuthorizationGranted = 1;
constexpr std::uint16_t kNoReasonText = 0;

// Every piece of text must fit one packet with the longest screen name, so a message is never
// refused for its size after the text was split.
constexpr std::size_t kLargestMessagePacket =
    kIcbmRecipientLengthOffset + 1 + kMaxScreenNameBytes + 4 + kMessageDataOverhead + kMaxMessageTextBytes;
static_assert(kLargestMessagePacket <= kPacketCapacity);

} // namespace

MessageSender::MessageSender(PacketBuilder& builder, const SessionState& state, const ContactList& contacts,
                             Connection* connection)
    : m_builder(builder), m_state(state), m_contacts(contacts), m_connection(connection) {}

void MessageSender::sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                                       const std::string& text, bool direct, bool relayed) {
    // Waited for without limit: its holders only build packets, whose own lock wait is bounded.
    std::lock_guard sendLock(m_messageSendLock);
    if (m_state.signOnInProgress()) return;
    if (!direct && (senderUin.empty() || m_contacts.nickOf(senderUin).empty())) return;
    if (recipientUin.size() > kMaxScreenNameBytes) return;
    for (const std::string_view piece : splitMessageText(text)) {
        // The rest of a text whose middle went missing would read as something else.
        if (!sendOneMessage(recipientUin, piece, direct, relayed)) return;
    }
}

bool MessageSender::sendOneMessage(std::string_view recipientUin, std::string_view text, bool direct,
                                   bool relayed) {
    auto packet = m_builder.beginPacket(FlapChannel::SnacData);
    if (!packet) return false;
    const std::uint32_t requestId = m_requestIds.take();
    const auto textLength = static_cast<std::uint16_t>(text.size());

    packet.putSnacHeader(kSnac_04_06_SendMessage, requestId);
    packet.putBytes(relayed ? kRelayCookie : kDirectCookie);
    packet.putU16(kIcbmChannelPlainText);
    packet.putU8(static_cast<std::uint8_t>(recipientUin.size()));
    packet.putBytes(recipientUin);
    packet.putU16(kIcbmTlvMessageData);
    packet.putU16(static_cast<std::uint16_t>(textLength + kMessageDataOverhead));
    packet.putU16(kFragmentCapabilities);
    packet.putU16(kCapabilitiesLength);
    packet.putU8(kCapabilityByte);
    packet.putU16(kFragmentText);
    packet.putU16(static_cast<std::uint16_t>(textLength + kTextFragmentHeaderSize));
    packet.putU16(kCharsetAscii);
    packet.putU16(kCharsetSubset);
    packet.putBytes(text);

    if (direct) return packet.sendPacket(m_connection);
    return packet.sendMessagePacket(m_connection, recipientUin, requestId);
}

void MessageSender::sendAuthorizationGrant(const std::string& uin, std::uint32_t requestId) {
    if (uin.size() > kMaxScreenNameBytes) return;
    auto packet = m_builder.beginPacket(FlapChannel::SnacData);
    if (!packet) return;
    packet.putSnacHeader(kSnac_13_1A_AuthorizationReply, requestId);
    packet.putU8(static_cast<std::uint8_t>(uin.size()));
    packet.putBytes(uin);
    packet.putU8(kAuthorizationGranted);
    packet.putU16(kNoReasonText);
    // A grant that cannot be queued is skipped like one whose lock wait ran out.
    static_cast<void>(packet.sendPacket(m_connection));
}

} // namespace velmora
