// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

class Connection;

/// Where finished packets go: the outgoing queue, which copies the bytes before returning.
/// `bytes` is a whole FLAP frame (6-byte header and payload) with sequence number 0.
class PacketSink {
  public:
    virtual ~PacketSink() = default;
    virtual void enqueuePacket(std::span<const std::uint8_t> bytes, Connection* connection) = 0;
    /// A chat message: dropped unsent if `recipientUin` has left the chat by then, and traced
    /// back to the recipient through `requestId` if the server refuses it.
    virtual void enqueueMessagePacket(std::span<const std::uint8_t> bytes, Connection* connection,
                                      std::string_view recipientUin, std::uint32_t requestId) = 0;
};

} // namespace velmora
