// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

/// A 16-bit value with its two bytes exchanged.
[[nodiscard]] constexpr std::uint16_t swapped16(std::uint16_t value) {
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

/// A 32-bit value with its four bytes in reverse order.
[[nodiscard]] constexpr std::uint32_t swapped32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00U) | ((value << 8) & 0x00FF0000U) | (value << 24);
}

/// Exchanges the two bytes of `value` in place.
constexpr void swap16(std::uint16_t& value) { value = swapped16(value); }

/// Reverses the four bytes of `value` in place.
constexpr void swap32(std::uint32_t& value) { value = swapped32(value); }

// The read/write helpers below shift bytes instead of swapping a host value, so wire code built
// on them is right on any host byte order. The fixed extents make a short span a compile error.

/// The big-endian uint16 held in `bytes`.
[[nodiscard]] constexpr std::uint16_t readU16Be(std::span<const std::uint8_t, 2> bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

/// The big-endian uint32 held in `bytes`.
[[nodiscard]] constexpr std::uint32_t readU32Be(std::span<const std::uint8_t, 4> bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

/// Writes `value` big-endian into `bytes`.
constexpr void writeU16Be(std::span<std::uint8_t, 2> bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

/// Writes `value` big-endian into `bytes`.
constexpr void writeU32Be(std::span<std::uint8_t, 4> bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

} // namespace velmora
