// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

/// Every FLAP frame starts with this byte.
inline constexpr std::uint8_t kFlapStartByte = 0x2A;
/// Start byte, channel, sequence number and payload length.
inline constexpr std::size_t kFlapHeaderSize = 6;
/// Where the big-endian sequence number sits in a frame; stamped when the frame is sent.
inline constexpr std::size_t kFlapSequenceOffset = 2;
/// Where the big-endian payload length sits in a frame.
inline constexpr std::size_t kFlapLengthOffset = 4;

/// FLAP channels. A received header may carry any other value, which is ignored.
enum class FlapChannel : std::uint8_t {
    SignOn = 1,    ///< server hello, login frame, login reply
    SnacData = 2,  ///< SNAC commands
    SignOff = 4,   ///< login reply or disconnect notice; received only
    KeepAlive = 5, ///< never sent; ignored when received
};

/// The 6-byte header in front of every frame's payload.
struct FlapHeader {
    FlapChannel channel = FlapChannel::SignOn;
    std::uint16_t sequence = 0;
    std::uint16_t payloadLength = 0;
};

/// Outcome of reading a FLAP header from the start of received bytes.
enum class FlapHeaderStatus {
    Ok,           ///< the header was read
    NeedMore,     ///< fewer than 6 bytes so far; nothing is wrong yet
    BadStartByte, ///< the first byte is not 0x2A: the stream is out of step
};

/// Reads the header at the start of `bytes` into `header` (only on Ok). Bytes after the first
/// six are not looked at.
[[nodiscard]] FlapHeaderStatus parseFlapHeader(std::span<const std::uint8_t> bytes, FlapHeader& header);

} // namespace velmora
