// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

/// Family, subtype, flags and request id at the start of a channel-2 payload.
inline constexpr std::size_t kSnacHeaderSize = 10;

/// A SNAC command: family and subtype.
struct SnacId {
    std::uint16_t family = 0;
    std::uint16_t subtype = 0;

    /// Both halves in one number, so that a dispatcher can `switch` on it.
    [[nodiscard]] constexpr std::uint32_t key() const {
        return (std::uint32_t{family} << 16) | std::uint32_t{subtype};
    }
    friend constexpr bool operator==(SnacId, SnacId) = default;
};

/// A received SNAC header.
struct SnacHeader {
    SnacId id;
    std::uint16_t flags = 0; ///< read, but never acted on
    std::uint32_t requestId = 0;
};

/// Reads the 10-byte header from the start of a channel-2 payload and leaves `payload` at the
/// SNAC data (payload offset 10), whatever the flags say. Fails, and fails `payload`, when
/// fewer than 10 bytes are there.
[[nodiscard]] std::optional<SnacHeader> parseSnacHeader(ByteReader& payload);

} // namespace velmora
