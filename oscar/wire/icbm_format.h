// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// The fields of instant messages (ICBM, family 04) that are sent (04,06) and read (04,07).

/// Length of the cookie at the start of every 04,06 and 04,07 SNAC body.
inline constexpr std::size_t kIcbmCookieSize = 8;

using IcbmCookie = std::array<std::uint8_t, kIcbmCookieSize>;

/// The program never makes up cookies: lines relayed to chat members and the bot's replies
/// carry this one, so that an incoming message with it is known as relayed and never relayed
/// again.
inline constexpr IcbmCookie kRelayCookie{0x40, 0x14, 0xD2, 0xE0, 0xEA, 0x09, 0x7E, 0xEB};
/// Every other outgoing message (the operator's private messages).
inline constexpr IcbmCookie kDirectCookie{0x81, 0x50, 0xD4, 0xA0, 0xBC, 0x66, 0x4A, 0xAA};

/// Message channels, a uint16 behind the cookie.
inline constexpr std::uint16_t kIcbmChannelPlainText = 1; ///< text in TLV 2 fragments
inline constexpr std::uint16_t kIcbmChannelTyped = 4;     ///< typed ICQ message in TLV 5
inline constexpr std::size_t kIcbmChannelSize = 2;

/// Where the length byte of a 04,06 message's screen name sits in the whole FLAP frame: behind
/// the FLAP and SNAC headers, the cookie and the channel. The characters follow it.
inline constexpr std::size_t kIcbmRecipientLengthOffset =
    kFlapHeaderSize + kSnacHeaderSize + kIcbmCookieSize + kIcbmChannelSize;

/// TLV of a channel-1 message holding the fragments.
inline constexpr std::uint16_t kIcbmTlvMessageData = 0x0002;
/// TLV of a channel-4 message holding sender, type, flags and text.
inline constexpr std::uint16_t kIcbmTlvTypedMessage = 0x0005;

/// Fragments inside TLV 2: uint16 id, uint16 length, data.
inline constexpr std::uint16_t kFragmentCapabilities = 0x0501;
inline constexpr std::uint16_t kFragmentText = 0x0101;
/// A text fragment starts with a uint16 character set and a uint16 subset.
inline constexpr std::size_t kTextFragmentHeaderSize = 4;
/// Character set of a text fragment in UCS-2 big-endian; any other set is taken byte for byte.
inline constexpr std::uint16_t kCharsetUcs2 = 2;

} // namespace velmora
