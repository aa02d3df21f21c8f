// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/link/payload_writer.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

/// A user's information block, as 04,07 and 03,0B carry it: screen name, warning level 0, TLV
/// count, then TLV 1 (user class), TLV 6 (status: online) and TLV 3 (sign-on time).
void writeUserInfo(PayloadWriter& out, std::string_view uin, std::uint32_t signOnTime);

/// 03,0B: `uin` signed on.
[[nodiscard]] std::vector<std::uint8_t> encodeArrival(std::string_view uin, std::uint32_t signOnTime);
/// 03,0C: `uin` signed off.
[[nodiscard]] std::vector<std::uint8_t> encodeDeparture(std::string_view uin);

} // namespace velmora
