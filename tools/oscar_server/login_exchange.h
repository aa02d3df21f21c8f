// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/oscar_server/server_accounts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// What a login frame (channel 1, on the login port) asks for.
struct LoginRequest {
    std::string uin;                                  ///< TLV 1; empty when missing
    std::optional<std::vector<std::uint8_t>> roasted; ///< TLV 2, the roasted password
};

/// Login error codes of TLV 8, as clients read them.
enum class LoginError : std::uint16_t {
    InvalidUin = 1,    ///< no UIN, or one that is not 1 to 9 digits
    WrongPassword = 5, ///< the password does not match
    UnknownUin = 7,    ///< a well-formed UIN without an account
};

/// Reads a login frame payload: FLAP version 1, then a run of TLVs. Nothing when the version
/// is not 1 or a TLV runs past the payload.
[[nodiscard]] std::optional<LoginRequest> parseLoginRequest(std::span<const std::uint8_t> payload);

/// Checks a request against the accounts; nothing when it is accepted.
[[nodiscard]] std::optional<LoginError> checkLogin(const AccountBook& accounts, const LoginRequest& request);

/// The channel-4 reply that sends the client on: TLV 1 (UIN), 5 (BOS address), 6 (cookie).
[[nodiscard]] std::vector<std::uint8_t> encodeLoginAccepted(std::string_view uin, std::string_view bosAddress,
                                                            std::span<const std::uint8_t> cookie);
/// The channel-4 reply that refuses: TLV 1 (UIN, when it is a valid one) and TLV 8 (error code).
[[nodiscard]] std::vector<std::uint8_t> encodeLoginRefused(std::string_view uin, LoginError error);

} // namespace velmora
