// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/link/payload_writer.h"

#include "oscar/wire/byte_order.h"

#include <array>
#include <cassert>

namespace velmora {

PayloadWriter::PayloadWriter(SnacId id, std::uint32_t requestId, std::uint16_t flags) {
    u16(id.family);
    u16(id.subtype);
    u16(flags);
    u32(requestId);
}

void PayloadWriter::u8(std::uint8_t value) { m_bytes.push_back(value); }

void PayloadWriter::u16(std::uint16_t value) {
    std::array<std::uint8_t, 2> out{};
    writeU16Be(out, value);
    bytes(out);
}

void PayloadWriter::u32(std::uint32_t value) {
    std::array<std::uint8_t, 4> out{};
    writeU32Be(out, value);
    bytes(out);
}

void PayloadWriter::u16Le(std::uint16_t value) { u16(swapped16(value)); }

void PayloadWriter::u32Le(std::uint32_t value) { u32(swapped32(value)); }

void PayloadWriter::bytes(std::span<const std::uint8_t> value) {
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
}

void PayloadWriter::bytes(std::string_view value) {
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
}

void PayloadWriter::screenName(std::string_view uin) {
    assert(uin.size() <= 0xFF);
    u8(static_cast<std::uint8_t>(uin.size()));
    bytes(uin);
}

void PayloadWriter::tlv(std::uint16_t type, std::span<const std::uint8_t> value) {
    assert(value.size() <= 0xFFFF);
    u16(type);
    u16(static_cast<std::uint16_t>(value.size()));
    bytes(value);
}

void PayloadWriter::tlv(std::uint16_t type, std::string_view value) {
    assert(value.size() <= 0xFFFF);
    u16(type);
    u16(static_cast<std::uint16_t>(value.size()));
    bytes(value);
}

void PayloadWriter::tlvU16(std::uint16_t type, std::uint16_t value) {
    u16(type);
    u16(2);
    u16(value);
}

void PayloadWriter::tlvU32(std::uint16_t type, std::uint32_t value) {
    u16(type);
    u16(4);
    u32(value);
}

std::vector<std::uint8_t> encodeFlapFrame(FlapChannel channel, std::uint16_t sequence,
                                          std::span<const std::uint8_t> payload) {
    assert(payload.size() <= kMaxFlapPayload);
    PayloadWriter frame;
    frame.u8(kFlapStartByte);
    frame.u8(static_cast<std::uint8_t>(channel));
    frame.u16(sequence);
    frame.u16(static_cast<std::uint16_t>(payload.size()));
    frame.bytes(payload);
    return frame.take();
}

} // namespace velmora
