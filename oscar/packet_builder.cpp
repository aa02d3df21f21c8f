// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/packet_builder.h"

#include "oscar/wire/byte_order.h"
#include "rate/packet_sink.h"

#include <algorithm>
#include <utility>

namespace velmora {

// A TLV length is a uint16, so a value that would not fit in one is refused by the capacity
// check before its length could be written wrongly into a packet that is sent.
static_assert(kPacketCapacity <= 0xFFFF);

OutgoingPacket::OutgoingPacket(PacketBuilder& builder, FlapChannel channel)
    : m_builder(&builder), m_size(kFlapHeaderSize) {
    auto header = std::span(builder.m_buffer).first<kFlapHeaderSize>();
    header[0] = kFlapStartByte;
    header[1] = static_cast<std::uint8_t>(channel);
    writeU16Be(header.subspan<kFlapSequenceOffset, 2>(), 0);
    writeU16Be(header.subspan<kFlapLengthOffset, 2>(), 0);
}

OutgoingPacket::~OutgoingPacket() { close(); }

OutgoingPacket::OutgoingPacket(OutgoingPacket&& other) noexcept
    : m_builder(std::exchange(other.m_builder, nullptr)), m_size(other.m_size),
      m_overflowed(other.m_overflowed) {}

OutgoingPacket& OutgoingPacket::operator=(OutgoingPacket&& other) noexcept {
    if (this != &other) {
        close();
        m_builder = std::exchange(other.m_builder, nullptr);
        m_size = other.m_size;
        m_overflowed = other.m_overflowed;
    }
    return *this;
}

void OutgoingPacket::appendBytes(std::span<const std::uint8_t> bytes) {
    if (!isSendable()) return;
    // Compared against the room left, so a huge size cannot wrap around.
    if (bytes.size() > kPacketCapacity - m_size) {
        m_overflowed = true;
        return;
    }
    std::ranges::copy(bytes, std::span(m_builder->m_buffer).subspan(m_size).begin());
    m_size += bytes.size();
}

std::span<const std::uint8_t> OutgoingPacket::frame() {
    const auto whole = std::span(m_builder->m_buffer).first(m_size);
    writeU16Be(whole.subspan<kFlapLengthOffset, 2>(), static_cast<std::uint16_t>(m_size - kFlapHeaderSize));
    return whole;
}

bool OutgoingPacket::sendPacket(Connection* connection) {
    const bool sendable = isSendable();
    // The sink copies the bytes under its own lock while packetLock is still held.
    if (sendable) m_builder->m_sink.enqueuePacket(frame(), connection);
    close();
    return sendable;
}

bool OutgoingPacket::sendMessagePacket(Connection* connection, std::string_view recipientUin,
                                       std::uint32_t requestId) {
    const bool sendable = isSendable();
    if (sendable) m_builder->m_sink.enqueueMessagePacket(frame(), connection, recipientUin, requestId);
    close();
    return sendable;
}

void OutgoingPacket::close() {
    if (m_builder == nullptr) return;
    m_builder->m_packetLock.unlock();
    m_builder = nullptr;
}

PacketBuilder::PacketBuilder(PacketSink& sink, std::chrono::milliseconds lockWait)
    : m_sink(sink), m_lockWait(lockWait), m_buffer(kPacketCapacity) {}

OutgoingPacket PacketBuilder::beginPacket(FlapChannel channel) {
    if (!m_packetLock.tryLockFor(m_lockWait)) return {};
    return OutgoingPacket(*this, channel);
}

} // namespace velmora
