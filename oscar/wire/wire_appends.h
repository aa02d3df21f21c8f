// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/byte_order.h"
#include "oscar/wire/snac.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

/// The appends every writer of OSCAR bytes offers, integers big-endian, each behind what was
/// written before. A writer derives from it and supplies the one raw append the others are
/// built on: `void appendBytes(std::span<const std::uint8_t>)`. Lengths are written as the
/// field holds them; what to do with a value too long for its field is the writer's choice.
template <typename Writer> class WireAppends {
  public:
    void putU8(std::uint8_t value) { append(std::array{value}); }
    void putU16(std::uint16_t value) {
        std::array<std::uint8_t, 2> bytes{};
        writeU16Be(bytes, value);
        append(bytes);
    }
    void putU32(std::uint32_t value) {
        std::array<std::uint8_t, 4> bytes{};
        writeU32Be(bytes, value);
        append(bytes);
    }
    /// The bytes as they are.
    void putBytes(std::span<const std::uint8_t> bytes) { append(bytes); }
    void putBytes(std::string_view text) { append(bytesOf(text)); }
    /// The 10-byte SNAC header: family, subtype, flags, request id.
    void putSnacHeader(SnacId id, std::uint32_t requestId, std::uint16_t flags = 0) {
        putU16(id.family);
        putU16(id.subtype);
        putU16(flags);
        putU32(requestId);
    }
    /// Type, length 2, value.
    void putTlvU16(std::uint16_t type, std::uint16_t value) {
        putU16(type);
        putU16(2);
        putU16(value);
    }
    /// Type, length 4, value.
    void putTlvU32(std::uint16_t type, std::uint32_t value) {
        putU16(type);
        putU16(4);
        putU32(value);
    }
    /// Type, length, the bytes as they are.
    void putTlvBytes(std::uint16_t type, std::span<const std::uint8_t> bytes) {
        putU16(type);
        putU16(static_cast<std::uint16_t>(bytes.size()));
        putBytes(bytes);
    }
    void putTlvBytes(std::uint16_t type, std::string_view text) { putTlvBytes(type, bytesOf(text)); }

  private:
    // Windows-1251 text goes on the wire byte for byte.
    static std::span<const std::uint8_t> bytesOf(std::string_view text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
    void append(std::span<const std::uint8_t> bytes) { static_cast<Writer&>(*this).appendBytes(bytes); }
};

} // namespace velmora
