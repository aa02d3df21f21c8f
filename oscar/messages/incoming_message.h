// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

/// The longest sender screen name taken from an incoming message; an ICQ UIN has at most 9.
inline constexpr std::size_t kMaxSenderUinBytes = 16;

/// ICQ message types of channel 4 that the program acts on; others are ignored.
enum class TypedMessageType : std::uint8_t {
    Plain = 0x01,
    Url = 0x04,
    AuthorizationRequest = 0x06,
    AuthorizationDenied = 0x07,
    AuthorizationGranted = 0x08,
    YouWereAdded = 0x0C,
    AutoReplyAway = 0xE8,
    AutoReplyOccupied = 0xE9,
    AutoReplyNotAvailable = 0xEA,
    AutoReplyDoNotDisturb = 0xEB,
    AutoReplyFreeForChat = 0xEC,
};

/// The message of a channel-4 TLV 5.
struct TypedMessage {
    std::uint8_t type = 0; ///< any value as received; see TypedMessageType
    /// Windows-1251 after `decodeUnicodeText`, ending before the NUL that terminates it on the
    /// wire.
    std::string text;
};

/// What an incoming message (04,07) carries, read without acting on it.
struct IncomingMessage {
    bool hasRelayCookie = false; ///< a line relayed or answered by a bot, never to be relayed again
    std::uint16_t channel = 0;
    std::string senderUin;
    /// Channel 1: every text fragment of every TLV 2, in order, in Windows-1251.
    std::vector<std::string> texts;
    /// Channel 4: nothing when TLV 5 is missing, comes after the wrong TLVs or is cut short.
    std::optional<TypedMessage> typed;
};

/// Reads a whole 04,07 SNAC (the 10-byte header included). Nothing when the SNAC ends before
/// the sender's screen name does, or the name is longer than kMaxSenderUinBytes: a name cut to
/// fit could pass for another user. Past the sender, a length that runs beyond its TLV or the
/// SNAC ends the walk there: texts found before it are kept, and a channel-4 text is cut to
/// the bytes its TLV holds.
[[nodiscard]] std::optional<IncomingMessage> parseIncomingMessage(std::span<const std::uint8_t> snac);

} // namespace velmora
