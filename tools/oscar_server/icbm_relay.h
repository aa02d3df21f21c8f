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

/// ICBM error codes of 04,01.
inline constexpr std::uint16_t kIcbmErrorNotLoggedIn = 0x0004;
inline constexpr std::uint16_t kIcbmErrorBadFormat = 0x000E;

/// An instant message as a client sends it (04,06) on channel 1 (text) or 4 (typed message).
struct OutgoingIcbm {
    std::array<std::uint8_t, 8> cookie{};
    std::uint16_t channel = 1;
    std::string recipient;
    std::uint16_t messageTlvType = 0;      ///< 2 on channel 1, 5 on channel 4
    std::span<const std::uint8_t> message; ///< that TLV's value, fragments as they came
};

/// Reads the data of 04,06 (after the SNAC header). Nothing when it is malformed, the channel is
/// neither 1 nor 4, or the message TLV of the channel is missing.
[[nodiscard]] std::optional<OutgoingIcbm> parseOutgoingIcbm(std::span<const std::uint8_t> data);

/// The 04,07 the recipient gets: cookie and channel as sent, the sender's user information,
/// then the message TLV unchanged. Nothing when it would not fit in one frame.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
encodeIncomingIcbm(const OutgoingIcbm& message, std::string_view senderUin, std::uint32_t signOnTime);

/// 04,01 for the message sent with `requestId`.
[[nodiscard]] std::vector<std::uint8_t> encodeIcbmError(std::uint32_t requestId, std::uint16_t code);

/// An authorization answer a client sends (13,1A).
struct AuthorizationReply {
    std::string uin; ///< whom it answers
    bool granted = false;
    std::string reason;
};

/// Reads the data of 13,1A: screen name, flag byte, uint16 reason length and reason.
[[nodiscard]] std::optional<AuthorizationReply> parseAuthorizationReply(std::span<const std::uint8_t> data);

/// The answer as the other side receives it: a typed message (04,07 on channel 4) of type 8
/// (granted) or 7 (denied) from `senderUin`, with the reason as its text.
[[nodiscard]] std::vector<std::uint8_t> encodeAuthorizationMessage(std::string_view senderUin, bool granted,
                                                                   std::string_view reason,
                                                                   std::uint32_t signOnTime);

} // namespace velmora
