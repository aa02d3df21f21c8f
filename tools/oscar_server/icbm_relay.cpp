// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/icbm_relay.h"

#include "oscar/wire/byte_reader.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/snac_ids.h"
#include "oscar/wire/tlv.h"
#include "tools/link/payload_writer.h"
#include "tools/oscar_server/user_info.h"

#include <algorithm>
#include <charconv>

namespace velmora {
namespace {

// Type codes in the typed-message header that encodeAuthorizationMessage writes.
constexpr std::uint8_t kTypedAuthGranted = 8;
constexpr std::uint8_t kTypedAuthDenied = 7;
/// Typed-message header: sender number, type, flags, text length.
constexpr std::size_t kTypedHeaderSize = 8;
/// What a whole 04,07 adds around the typed text: SNAC header, cookie, channel, longest user
/// information, TLV 5 header and typed-message header.
constexpr std::size_t kTypedOverhead = 10 + 8 + 2 + (1 + 255 + 4 + 6 + 8 + 8) + 4 + kTypedHeaderSize;

} // namespace

// failed() covers the cookie, channel and recipient reads together, so dereferencing all three
// after it is fine. The message span points into `data`, which must outlive the result.
std::optional<OutgoingIcbm> parseOutgoingIcbm(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    OutgoingIcbm message;
    const auto cookie = reader.readBytes(message.cookie.size());
    const auto channel = reader.readU16();
    const auto recipient = reader.readU8Prefixed();
    if (reader.failed()) return std::nullopt;
    std::copy(cookie->begin(), cookie->end(), message.cookie.begin());
    message.channel = *channel;
    message.recipient.assign(recipient->begin(), recipient->end());
    // The channel picks the TLV that holds the message: channel 1 uses TLV 2 and channel 4 uses
    // TLV 5. Any other channel is refused before the TLVs are read.
    if (message.channel == kIcbmChannelPlainText)
        message.messageTlvType = kIcbmTlvMessageData;
    else if (message.channel == kIcbmChannelTyped)
        message.messageTlvType = kIcbmTlvTypedMessage;
    else
        return std::nullopt;
    // The TLVs are read from the rest of the data after the recipient.
    const TlvRun run(reader);
    const auto tlv = run.find(message.messageTlvType);
    if (!tlv) return std::nullopt;
    message.message = tlv->value;
    return message;
}

std::optional<std::vector<std::uint8_t>>
encodeIncomingIcbm(const OutgoingIcbm& message, std::string_view senderUin, std::uint32_t signOnTime) {
    // Request id 0: the 04,07 answers no request of the recipient.
    PayloadWriter out(kSnac_04_07_IncomingMessage, 0);
    out.putBytes(message.cookie);
    out.putU16(message.channel);
    writeUserInfo(out, senderUin, signOnTime);
    // Four more bytes for the TLV header; checked before writing so nothing overlong is built.
    if (out.size() + 4 + message.message.size() > kMaxFlapPayload) return std::nullopt;
    out.putTlvBytes(message.messageTlvType, message.message);
    return out.take();
}

// The 04,01 carries the request id of the client's 04,06, so the client can match the error to the
// message it sent.
std::vector<std::uint8_t> encodeIcbmError(std::uint32_t requestId, std::uint16_t code) {
    PayloadWriter out(kSnac_04_01_MessageError, requestId);
    out.putU16(code);
    return out.take();
}

// Only a flag of exactly 1 counts as granted; any other value denies. With no length field, the
// reason stays empty. A length of 10 with 4 bytes left gives a reason of 4 bytes.
std::optional<AuthorizationReply> parseAuthorizationReply(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    const auto uin = reader.readU8Prefixed();
    const auto flag = reader.readU8();
    if (reader.failed()) return std::nullopt;
    AuthorizationReply reply{std::string(uin->begin(), uin->end()), *flag == 1, {}};
    // The reason is optional; a length that runs past the data is cut to what is there.
    if (const auto length = reader.readU16()) {
        const auto reason = reader.readBytes(std::min<std::size_t>(*length, reader.remaining()));
        reply.reason.assign(reason->begin(), reason->end());
    }
    return reply;
}

std::vector<std::uint8_t> encodeAuthorizationMessage(std::string_view senderUin, bool granted,
                                                     std::string_view reason, std::uint32_t signOnTime) {
    // from_chars stops at the first non-digit, so "123x" gives 123. With no leading digit, or a
    // value too big for 32 bits, senderNumber keeps 0.
    std::uint32_t senderNumber = 0;
    (void)std::from_chars(senderUin.data(), senderUin.data() + senderUin.size(), senderNumber);
    // kTypedOverhead is 20 + 282 + 4 + 8 = 314, so with a 65535-byte payload limit the text is cut
    // to 65221 bytes. This keeps the whole 04,07 in one frame and the length in 16 bits.
    const std::string_view text = reason.substr(0, kMaxFlapPayload - kTypedOverhead);

    PayloadWriter typed;
    // The fields of the typed-message header are written little-endian.
    typed.putU32Le(senderNumber);
    typed.putU8(granted ? kTypedAuthGranted : kTypedAuthDenied);
    typed.putU8(0); // flags
    typed.putU16Le(static_cast<std::uint16_t>(text.size()));
    typed.putBytes(text);

    PayloadWriter out(kSnac_04_07_IncomingMessage, 0);
    out.putBytes(std::array<std::uint8_t, 8>{}); // a server-made message has no client cookie
    out.putU16(kIcbmChannelTyped);
    writeUserInfo(out, senderUin, signOnTime);
    out.putTlvBytes(kIcbmTlvTypedMessage, typed.data());
    return out.take();
}

} // namespace velmora
