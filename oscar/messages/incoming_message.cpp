// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/incoming_message.h"

#include "oscar/messages/ucs2_text.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/tlv.h"
#include "oscar/wire/unicode_text.h"
#include "oscar/wire/wire_text.h"

#include <algorithm>
#include <string_view>

namespace velmora {
namespace {

/// The sender's warning level and the count of user-information TLVs behind the screen name.
constexpr std::size_t kWarningLevelSize = 2;
/// TLV 5 value: sender UIN (uint32), type, flags, then the text length.
constexpr std::size_t kTypedSenderSize = 4;

/// Every text fragment inside one TLV 2 value. A fragment whose length runs past the value
/// ends the walk; one too short for its character-set header holds no text.
void collectTextFragments(ByteReader value, std::vector<std::string>& texts) {
    while (value.remaining() > 0) {
        const auto id = value.readU16();
        const auto length = value.readU16();
        if (!id || !length) return;
        auto data = value.sub(*length);
        if (!data) return;
        if (*id != kFragmentText) continue;
        const auto charset = data->readU16();
        if (!charset || !data->skip(2)) continue;
        const auto text = *data->readBytes(data->remaining());
        texts.push_back(*charset == kCharsetUcs2 ? ucs2ToCp1251(text) : std::string(asText(text)));
    }
}

/// Channel 1: the walk covers the sender's user-information TLVs too, whatever their count.
std::vector<std::string> readPlainTexts(ByteReader afterSender) {
    std::vector<std::string> texts;
    if (!afterSender.skip(kWarningLevelSize + 2)) return texts;
    TlvRun run(afterSender);
    while (const auto tlv = run.next()) {
        if (tlv->type == kIcbmTlvMessageData) collectTextFragments(tlv->reader(), texts);
    }
    return texts;
}

/// Channel 4: TLV 5 follows the user-information TLVs, of which at least one is taken to be
/// there whatever the count says.
std::optional<TypedMessage> readTypedMessage(ByteReader afterSender) {
    if (!afterSender.skip(kWarningLevelSize)) return std::nullopt;
    const auto count = afterSender.readU16();
    if (!count) return std::nullopt;
    // Each TLV takes at least 4 bytes, so a huge count fails as soon as the SNAC ends.
    if (!TlvRun::takeByCount(afterSender, std::max<std::size_t>(*count, 1))) return std::nullopt;
    const auto tlv = readTlv(afterSender);
    if (!tlv || tlv->type != kIcbmTlvTypedMessage) return std::nullopt;

    ByteReader value = tlv->reader();
    const bool headerRead = value.skip(kTypedSenderSize);
    const auto type = value.readU8();
    const bool flagsRead = value.skip(1);
    const auto lengthLe = value.readBytes(2);
    if (!headerRead || !type || !flagsRead || !lengthLe) return std::nullopt;
    // The one little-endian field of the message.
    const auto length = static_cast<std::size_t>((*lengthLe)[0] | ((*lengthLe)[1] << 8));
    const auto raw = *value.readBytes(std::min(length, value.remaining()));

    std::string text = decodeUnicodeText(asText(raw));
    // The length counts the terminating NUL; a text must not carry it into lines and commands.
    text.resize(std::min(text.size(), text.find('\0')));
    return TypedMessage{*type, std::move(text)};
}

} // namespace

std::optional<IncomingMessage> parseIncomingMessage(std::span<const std::uint8_t> snac) {
    ByteReader reader(snac);
    if (!parseSnacHeader(reader)) return std::nullopt;
    const auto cookie = reader.readBytes(kIcbmCookieSize);
    const auto channel = reader.readU16();
    const auto sender = reader.readU8Prefixed();
    if (!cookie || !channel || !sender || sender->size() > kMaxSenderUinBytes) return std::nullopt;

    IncomingMessage message;
    message.hasRelayCookie = std::ranges::equal(*cookie, kRelayCookie);
    message.channel = *channel;
    message.senderUin = std::string(asText(*sender));
    if (message.channel == kIcbmChannelPlainText) message.texts = readPlainTexts(reader);
    if (message.channel == kIcbmChannelTyped) message.typed = readTypedMessage(reader);
    return message;
}

} // namespace velmora
