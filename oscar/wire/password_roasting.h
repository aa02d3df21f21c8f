// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

/// The password as the login frame carries it (TLV 2): byte i XORed with byte i mod 16 of the
/// protocol's fixed roasting key. Same length as the password, not terminated. Roasting a
/// roasted password gives the password back.
[[nodiscard]] std::vector<std::uint8_t> roastPassword(std::string_view password);

} // namespace velmora
