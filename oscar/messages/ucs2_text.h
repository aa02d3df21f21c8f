// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora {

/// Windows-1251 text from UCS-2 big-endian units, one byte per unit: the Cyrillic block
/// U+0410..U+044F and "Ё"/"ё" map onto their Windows-1251 letters, any other U+04xx onto
/// xx + 0xB0 (modulo 256), and every unit outside U+04xx onto its low byte, so ASCII passes.
/// A last odd byte is half a unit and yields no character.
[[nodiscard]] std::string ucs2ToCp1251(std::span<const std::uint8_t> units);

} // namespace velmora
