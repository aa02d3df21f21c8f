// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora {

// Codes of a rate-change notice (01,0A) that carry a class record; the code is the first word
// of the SNAC data.

inline constexpr std::uint16_t kRateChangeWarning = 2;
inline constexpr std::uint16_t kRateChangeCleared = 4;
/// A notice whose SNAC starts with a flags block (8 bytes of it read as the code): its record
/// sits ten bytes further on. It is the slow-down notice.
inline constexpr std::uint16_t kRateChangeSlowDown = 8;

} // namespace velmora
