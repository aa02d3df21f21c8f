// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/icbm_format.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

/// Appends wire fields to a byte vector, big-endian unless the name says otherwise.
struct ByteWriter {
    Bytes bytes;

    ByteWriter& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    ByteWriter& u16(std::uint16_t v) {
        return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v));
    }
    ByteWriter& u16le(std::uint16_t v) {
        return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8));
    }
    ByteWriter& u32(std::uint32_t v) {
        return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v));
    }
    ByteWriter& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& raw(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& tlv(std::uint16_t type, const Bytes& value) {
        return u16(type).u16(static_cast<std::uint16_t>(value.size())).raw(value);
    }
};

/// A text fragment of TLV 2: id 0x0101, length, character set, subset 0, the text bytes.
inline Bytes textFragment(const Bytes& text, std::uint16_t charset = 0) {
    return ByteWriter{}
        .u16(kFragmentText)
        .u16(static_cast<std::uint16_t>(text.size() + 4))
        .u16(charset)
        .u16(0)
        .raw(text)
        .bytes;
}

inline Bytes asBytes(std::string_view text) { return {text.begin(), text.end()}; }

/// TLV 2 as a client sends it: the capabilities fragment, then one text fragment.
inline Bytes messageDataTlv(const Bytes& text, std::uint16_t charset = 0) {
    const Bytes fragments =
        ByteWriter{}.u16(kFragmentCapabilities).u16(1).u8(1).raw(textFragment(text, charset)).bytes;
    return ByteWriter{}.tlv(kIcbmTlvMessageData, fragments).bytes;
}

/// The user-information TLVs a server puts behind the sender: user class and status.
inline Bytes userInfoTlvs() {
    return ByteWriter{}.tlv(0x0001, {0x00, 0x50}).tlv(0x0006, {0x00, 0x00, 0x00, 0x00}).bytes;
}

/// A whole 04,07 SNAC: header, cookie, channel, sender, warning level 0, `tlvCount`, then
/// `rest` (the user-information TLVs and the message TLVs).
inline Bytes incomingSnac(const IcbmCookie& cookie, std::uint16_t channel, std::string_view senderUin,
                          std::uint16_t tlvCount, const Bytes& rest) {
    ByteWriter w;
    w.u16(0x0004).u16(0x0007).u16(0).u32(0);
    w.raw(Bytes(cookie.begin(), cookie.end())).u16(channel);
    w.u8(static_cast<std::uint8_t>(senderUin.size())).raw(senderUin);
    w.u16(0).u16(tlvCount).raw(rest);
    return w.bytes;
}

/// A cookie a client makes up, neither of the program's two.
inline constexpr IcbmCookie kClientCookie{1, 2, 3, 4, 5, 6, 7, 8};

/// A channel-1 message from `senderUin` with one text.
inline Bytes plainTextSnac(std::string_view senderUin, const Bytes& text, std::uint16_t charset = 0,
                           const IcbmCookie& cookie = kClientCookie) {
    return incomingSnac(cookie, kIcbmChannelPlainText, senderUin, 2,
                        ByteWriter{}.raw(userInfoTlvs()).raw(messageDataTlv(text, charset)).bytes);
}

/// TLV 5 of a channel-4 message: sender UIN number, type, flags 0, little-endian length, text.
inline Bytes typedMessageTlv(std::uint8_t type, const Bytes& text) {
    const Bytes value = ByteWriter{}
                            .u32(123456)
                            .u8(type)
                            .u8(0)
                            .u16le(static_cast<std::uint16_t>(text.size()))
                            .raw(text)
                            .bytes;
    return ByteWriter{}.tlv(kIcbmTlvTypedMessage, value).bytes;
}

/// A channel-4 message from `senderUin` behind two user-information TLVs.
inline Bytes typedSnac(std::string_view senderUin, std::uint8_t type, const Bytes& text) {
    return incomingSnac(kClientCookie, kIcbmChannelTyped, senderUin, 2,
                        ByteWriter{}.raw(userInfoTlvs()).raw(typedMessageTlv(type, text)).bytes);
}

} // namespace velmora::test
