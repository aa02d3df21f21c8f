// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// How an outgoing text is put on the wire.
enum class TextEncoding {
    Cp1251, ///< character set 0, the Windows-1251 bytes as they are
    Ucs2,   ///< character set 2, UCS-2 big-endian
};

/// One message as the scripted user receives it.
struct ReceivedMessage {
    std::string sender;
    std::string text;           ///< Windows-1251
    std::uint16_t channel = 1;  ///< 1 plain text, 4 typed message
    std::uint8_t typedKind = 0; ///< the message type of a typed message (8 authorization granted, ...)

    bool operator==(const ReceivedMessage&) const = default;
};

/// The whole 04,06 payload, SNAC header included, carrying `text` (Windows-1251) to `recipient`
/// in one text fragment. Nothing when the recipient is not a UIN a screen name can hold or the
/// text does not fit in one frame.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
encodeOutgoingMessage(const std::array<std::uint8_t, 8>& cookie, std::uint32_t requestId,
                      std::string_view recipient, std::string_view text, TextEncoding encoding);

/// Reads the data of 04,07 (after the SNAC header): one message per text fragment of a
/// channel-1 message, or the one typed message of channel 4. Nothing when it is malformed.
[[nodiscard]] std::optional<std::vector<ReceivedMessage>>
decodeIncomingMessage(std::span<const std::uint8_t> data);

} // namespace velmora
