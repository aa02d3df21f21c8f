// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/received_frame.h"
#include "support/thread_sync.h"

#include <cstdint>
#include <vector>

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

/// A frame as the peer sends it: 0x2A, channel, sequence, length, payload.
inline Bytes flapBytes(const ReceivedFrame& frame) {
    // The header is 6 bytes, with sequence and length stored high byte first. For example,
    // sequence 0x1234 and a 4-byte payload give 2A, channel, 12, 34, 00, 04.
    const auto length = static_cast<std::uint16_t>(frame.payload.size());
    Bytes bytes{0x2A,
                frame.channel,
                static_cast<std::uint8_t>(frame.sequence >> 8),
                static_cast<std::uint8_t>(frame.sequence & 0xFF),
                static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length & 0xFF)};
    bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
    return bytes;
}

// Appends a copy of more to the end of to, so tests can build multi-frame streams.
inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace velmora::test
