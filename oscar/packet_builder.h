// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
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
/// releases the lock. Appends go big-endian behind what was written before. An append that
/// would pass kPacketCapacity refuses the packet: nothing more is written and the send drops it.
/// Use it from one thread at a time.
class OutgoingPacket {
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

    /// The 10-byte SNAC header with flags 0; the first append of a channel-2 packet.
    void putSnacHeader(SnacId id, std::uint32_t requestId);
    void putU8(std::uint8_t value);
    void putU16(std::uint16_t value);
    void putU32(std::uint32_t value);
    /// The bytes as they are.
    void putBytes(std::span<const std::uint8_t> bytes);
    void putBytes(std::string_view bytes);
    /// Type, length 2, value.
    void putTlvU16(std::uint16_t type, std::uint16_t value);
    /// Type, length 4, value.
    void putTlvU32(std::uint16_t type, std::uint32_t value);
    /// Type, length, the bytes as they are.
    void putTlvBytes(std::uint16_t type, std::span<const std::uint8_t> bytes);
    void putTlvBytes(std::uint16_t type, std::string_view bytes);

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
    OutgoingPacket(PacketBuilder& builder, FlapChannel channel);

    /// The next `n` bytes of the buffer, or an empty span when the packet is closed, refused,
    /// or would pass the capacity (which refuses it).
    std::span<std::uint8_t> reserve(std::size_t n);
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

} // namespace velmora
