// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rate/rate_class.h"

#include <cstdint>
#include <vector>

namespace velmora {

/// Rate-change codes of SNAC 01,0A.
inline constexpr std::uint16_t kRateCodeWarning = 2; ///< the level fell below alert
inline constexpr std::uint16_t kRateCodeLimited = 3; ///< the level fell below limit: packets are dropped
inline constexpr std::uint16_t kRateCodeClear = 4;   ///< the level is back above clear

/// How a rate-change notification is laid out.
enum class RateNoticeForm {
    Plain,    ///< flags 0: code at data offset 10, class record at 12
    Prefixed, ///< flags 0x8000 and an 8-byte block first: read without the flags, the code
              ///< looks like 8 and the class record starts at 22
};

/// One rate-change notification to send.
struct RateNotice {
    std::uint16_t code = kRateCodeWarning;
    RateNoticeForm form = RateNoticeForm::Plain;
    RateClassRecord record;

    bool operator==(const RateNotice&) const = default;
};

/// The whole 01,0A payload, SNAC header included.
[[nodiscard]] std::vector<std::uint8_t> encodeRateNotice(const RateNotice& notice);

} // namespace velmora
