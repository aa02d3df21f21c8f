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

namespace {

// Windows-1251 text goes on the wire byte for byte.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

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

std::span<std::uint8_t> OutgoingPacket::reserve(std::size_t n) {
    if (!isSendable()) return {};
    // Compared against the room left, so a huge n cannot wrap around.
    if (n > kPacketCapacity - m_size) {
        m_overflowed = true;
        return {};
    }
    const auto bytes = std::span(m_builder->m_buffer).subspan(m_size, n);
    m_size += n;
    return bytes;
}

void OutgoingPacket::putSnacHeader(SnacId id, std::uint32_t requestId) {
    putU16(id.family);
    putU16(id.subtype);
    putU16(0);
    putU32(requestId);
}

void OutgoingPacket::putU8(std::uint8_t value) {
    const auto bytes = reserve(1);
    if (!bytes.empty()) bytes[0] = value;
}

void OutgoingPacket::putU16(std::uint16_t value) {
    const auto bytes = reserve(2);
    if (!bytes.empty()) writeU16Be(bytes.first<2>(), value);
}

void OutgoingPacket::putU32(std::uint32_t value) {
    const auto bytes = reserve(4);
    if (!bytes.empty()) writeU32Be(bytes.first<4>(), value);
}

void OutgoingPacket::putBytes(std::span<const std::uint8_t> bytes) {
    const auto target = reserve(bytes.size());
    if (target.size() == bytes.size()) std::ranges::copy(bytes, target.begin());
}

void OutgoingPacket::putBytes(std::string_view bytes) { putBytes(asBytes(bytes)); }

void OutgoingPacket::putTlvU16(std::uint16_t type, std::uint16_t value) {
    putU16(type);
    putU16(2);
    putU16(value);
}

void OutgoingPacket::putTlvU32(std::uint16_t type, std::uint32_t value) {
    putU16(type);
    putU16(4);
    putU32(value);
}

void OutgoingPacket::putTlvBytes(std::uint16_t type, std::span<const std::uint8_t> bytes) {
    putU16(type);
    putU16(static_cast<std::uint16_t>(bytes.size()));
    putBytes(bytes);
}

void OutgoingPacket::putTlvBytes(std::uint16_t type, std::string_view bytes) {
    putTlvBytes(type, asBytes(bytes));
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
