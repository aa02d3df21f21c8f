// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/wire_appends.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class Connection;
class PacketBuilder;
class PacketSink;

/// Room for one packet: the 6-byte FLAP header and the payload.
inline constexpr std::size_t kPacketCapacity = 10240;
/// How long `beginPacket` waits for another thread's packet to be sent before giving up.
inline constexpr std::chrono::milliseconds kPacketLockWait{5000};

/// The one packet under construction. While open it holds the builder's packetLock, so the
/// whole build is one critical section; sending it, or destroying it unsent on any path,
/// releases the lock. Appends (`WireAppends`) go big-endian behind what was written before;
/// the first append of a channel-2 packet is its SNAC header. An append that would pass
/// kPacketCapacity refuses the packet: nothing more is written and the send drops it. Use it
/// from one thread at a time.
class OutgoingPacket : public WireAppends<OutgoingPacket> {
  public:
    /// A packet that was never begun: appends and sends do nothing.
    OutgoingPacket() = default;
    ~OutgoingPacket();
    OutgoingPacket(OutgoingPacket&& other) noexcept;
    OutgoingPacket& operator=(OutgoingPacket&& other) noexcept;
    OutgoingPacket(const OutgoingPacket&) = delete;
    OutgoingPacket& operator=(const OutgoingPacket&) = delete;

    /// True from a successful `beginPacket` until the packet is sent.
    [[nodiscard]] bool isOpen() const { return m_builder != nullptr; }
    explicit operator bool() const { return isOpen(); }

    /// Hands a copy of the packet to the sink's `enqueuePacket` and releases packetLock.
    /// False when nothing was handed over: the packet was not open, or it passed the capacity
    /// (the lock is released then too).
    [[nodiscard]] bool sendPacket(Connection* connection);
    /// As `sendPacket`, through `enqueueMessagePacket`: a chat message to `recipientUin`
    /// built with the ICBM request id `requestId`.
    [[nodiscard]] bool sendMessagePacket(Connection* connection, std::string_view recipientUin,
                                         std::uint32_t requestId);

  private:
    friend class PacketBuilder;
    friend class WireAppends<OutgoingPacket>;
    OutgoingPacket(PacketBuilder& builder, FlapChannel channel);

    /// Copies `bytes` behind what was written; refuses the packet instead when they would pass
    /// the capacity. Does nothing to a closed or refused packet.
    void appendBytes(std::span<const std::uint8_t> bytes);
    /// The header and payload, with the payload length stamped in; only for a sendable packet.
    std::span<const std::uint8_t> frame();
    [[nodiscard]] bool isSendable() const { return isOpen() && !m_overflowed; }
    /// Releases packetLock once; the packet is closed afterwards.
    void close();

    PacketBuilder* m_builder = nullptr;
    std::size_t m_size = 0; ///< bytes written, header included
    bool m_overflowed = false;
};

/// Assembles outgoing packets one at a time for all threads and hands them to the outgoing
/// queue. It must outlive every packet it begins.
class PacketBuilder {
  public:
    /// `lockWait` bounds how long `beginPacket` waits for packetLock.
    explicit PacketBuilder(PacketSink& sink, std::chrono::milliseconds lockWait = kPacketLockWait);
    PacketBuilder(const PacketBuilder&) = delete;
    PacketBuilder& operator=(const PacketBuilder&) = delete;

    /// Waits for packetLock and opens a packet on `channel` with sequence number 0 (the sender
    /// stamps the real one). When the wait runs out, the result is not open and the caller
    /// skips the packet.
    [[nodiscard]] OutgoingPacket beginPacket(FlapChannel channel);

  private:
    friend class OutgoingPacket;

    PacketSink& m_sink;
    std::chrono::milliseconds m_lockWait;
    BinaryLock m_packetLock;
    /// Shared by all packets: packetLock lets only one use it at a time.
    std::vector<std::uint8_t> m_buffer;
};

/// Begins one channel-2 packet, writes the SNAC header, lets `fill` append the SNAC data and
/// sends it. Skipped when packetLock stays busy; a packet past the capacity is dropped. Either
/// way the caller goes on as if it had been sent.
template <typename Fill>
void sendSnac(PacketBuilder& builder, Connection* connection, SnacId id, std::uint32_t requestId,
              Fill&& fill) {
    OutgoingPacket packet = builder.beginPacket(FlapChannel::SnacData);
    if (!packet) return;
    packet.putSnacHeader(id, requestId);
    std::forward<Fill>(fill)(packet);
    static_cast<void>(packet.sendPacket(connection));
}

/// A SNAC without data, sent the same way.
inline void sendSnac(PacketBuilder& builder, Connection* connection, SnacId id, std::uint32_t requestId) {
    sendSnac(builder, connection, id, requestId, [](OutgoingPacket&) {});
}

} // namespace velmora
