// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/scripted_user/message_codec.h"

#include "app/qt_platform/text_codec.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/snac_ids.h"
#include "oscar/wire/tlv.h"
#include "tools/link/payload_writer.h"

#include <QString>

namespace velmora {
namespace {

constexpr std::uint16_t kCharsetPlain = 0x0000;
/// The UIN of a screen name is at most this long.
constexpr std::size_t kMaxScreenName = 0xFF;

// Unlike the program's own one-byte-per-unit rule, a whole code page conversion: this user
// stands for an ordinary ICQ client.
std::string ucs2BeToCp1251(std::span<const std::uint8_t> bytes) {
    // Each pair of bytes is one big-endian 16-bit unit, so 0x00 0x41 becomes U+0041. The units are
    // appended as they are, and then the whole string goes through toCp1251.
    QString text;
    // A last odd byte is half a character and is left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])));
    return toCp1251(text);
}

std::vector<std::uint8_t> cp1251ToUcs2(std::string_view text) {
    PayloadWriter out;
    // Each UTF-16 unit of the decoded text becomes two bytes, so "hi" takes 4 bytes.
    for (const QChar c : fromCp1251(text))
        out.putU16(c.unicode());
    return out.take();
}

/// The text fragments inside a channel-1 TLV 2.
std::optional<std::vector<std::string>> readTextFragments(ByteReader fragments) {
    std::vector<std::string> texts;
    while (!fragments.atEnd()) {
        const auto id = fragments.readU16();
        const auto length = fragments.readU16();
        // A missing length, or a body that runs past the end, fails the whole list. sub takes the
        // body out of the outer reader, so a fragment with another id is skipped whole.
        auto body = length ? fragments.sub(*length) : std::nullopt;
        if (!body) return std::nullopt;
        if (*id != kFragmentText) continue;
        const auto charset = body->readU16();
        // A text body starts with a 2-byte character set and two more bytes that are not read. The
        // rest is the text, so reading the remaining bytes cannot fail. kCharsetUcs2 is converted;
        // any other character set is kept as raw bytes.
        if (!charset || !body->skip(2)) return std::nullopt;
        const auto text = *body->readBytes(body->remaining());
        texts.push_back(*charset == kCharsetUcs2 ? ucs2BeToCp1251(text)
                                                 : std::string(text.begin(), text.end()));
    }
    return texts;
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodeOutgoingMessage(const std::array<std::uint8_t, 8>& cookie,
                                                               std::uint32_t requestId,
                                                               std::string_view recipient,
                                                               std::string_view text, TextEncoding encoding) {
    // A screen name has a one-byte length, so the recipient must be 1 to 255 bytes.
    if (recipient.empty() || recipient.size() > kMaxScreenName) return std::nullopt;
    const bool ucs2 = encoding == TextEncoding::Ucs2;
    const std::vector<std::uint8_t> encoded =
        ucs2 ? cp1251ToUcs2(text) : std::vector<std::uint8_t>(text.begin(), text.end());

    PayloadWriter fragments;
    // First comes a capabilities fragment of length 1 holding the single byte 1, then the text
    // fragment.
    fragments.putU16(kFragmentCapabilities);
    fragments.putU16(1);
    fragments.putU8(1);
    fragments.putU16(kFragmentText);
    // Checked before the length is written, because a larger value would wrap in 16 bits; with
    // UCS-2 the encoded size is twice the unit count.
    if (encoded.size() + kTextFragmentHeaderSize > 0xFFFF) return std::nullopt;
    fragments.putU16(static_cast<std::uint16_t>(encoded.size() + kTextFragmentHeaderSize));
    fragments.putU16(ucs2 ? kCharsetUcs2 : kCharsetPlain);
    fragments.putU16(0);
    fragments.putBytes(encoded);

    PayloadWriter out(kSnac_04_06_SendMessage, requestId);
    out.putBytes(cookie);
    out.putU16(kIcbmChannelPlainText);
    out.putScreenName(recipient);
    // The 4 bytes stand for the TLV type and length written around the fragments. The whole
    // payload, SNAC header included, must stay within kMaxFlapPayload.
    if (out.size() + 4 + fragments.size() > kMaxFlapPayload) return std::nullopt;
    out.putTlvBytes(kIcbmTlvMessageData, fragments.data());
    return out.take();
}

std::optional<std::vector<ReceivedMessage>> decodeIncomingMessage(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    (void)reader.skip(8); // cookie; a failure is sticky and shows below
    const auto channel = reader.readU16();
    const auto sender = reader.readU8Prefixed();
    (void)reader.skip(2); // warning level
    const auto userInfoCount = reader.readU16();
    // One check covers the cookie, channel, sender, warning level and count reads, since any
    // failure sticks. takeByCount then steps past the sender's information TLVs, leaving only the
    // message TLVs for rest.
    if (reader.failed() || !TlvRun::takeByCount(reader, *userInfoCount)) return std::nullopt;
    const std::string from(sender->begin(), sender->end());
    const TlvRun rest(reader);

    std::vector<ReceivedMessage> messages;
    if (*channel == kIcbmChannelPlainText) {
        const auto tlv = rest.find(kIcbmTlvMessageData);
        if (!tlv) return std::nullopt;
        const auto texts = readTextFragments(tlv->reader());
        if (!texts) return std::nullopt;
        // Each text fragment becomes its own message; a TLV 2 with no text fragment yields an
        // empty list rather than nothing.
        for (const std::string& text : *texts)
            messages.push_back({from, text, kIcbmChannelPlainText, 0});
        return messages;
    }
    if (*channel == kIcbmChannelTyped) {
        const auto tlv = rest.find(kIcbmTlvTypedMessage);
        if (!tlv) return std::nullopt;
        ByteReader typed = tlv->reader();
        const bool header = typed.skip(4); // the sender as a number, already known as text
        const auto kind = typed.readU8();
        const bool flags = typed.skip(1);
        const auto length = typed.readBytes(2);
        if (!header || !kind || !flags || !length) return std::nullopt;
        // The text length is little-endian here; a length past the value is cut to what is there.
        const std::size_t textLength =
            std::min<std::size_t>((*length)[0] | ((*length)[1] << 8), typed.remaining());
        const auto text = *typed.readBytes(textLength);
        messages.push_back({from, std::string(text.begin(), text.end()), kIcbmChannelTyped, *kind});
        return messages;
    }
    // Any channel other than plain text and typed is treated as malformed.
    return std::nullopt;
}

} // namespace velmora
