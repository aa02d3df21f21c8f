// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

/// The text of an OSCAR SNAC error code (1 to 24) as the console shows it; empty for any
/// other code, which the console then does not mention.
[[nodiscard]] std::string_view snacErrorText(std::uint16_t code);

} // namespace velmora
