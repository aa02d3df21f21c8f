// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/byte_reader.h"

#include "oscar/wire/byte_order.h"

namespace velmora {

std::optional<std::span<const std::uint8_t>> ByteReader::readBytes(std::size_t n) {
    // Compared against what is left, never as m_pos + n, so a huge n cannot wrap around.
    // Failure is sticky, so that a parser reading a record field by field needs one check.
    if (m_failed || n > remaining()) {
        m_failed = true;
        return std::nullopt;
    }
    const auto bytes = m_bytes.subspan(m_pos, n);
    m_pos += n;
    return bytes;
}

std::optional<std::uint8_t> ByteReader::readU8() {
    const auto bytes = readBytes(1);
    if (!bytes) return std::nullopt;
    return (*bytes)[0];
}

std::optional<std::uint16_t> ByteReader::readU16() {
    const auto bytes = readBytes(2);
    if (!bytes) return std::nullopt;
    return readU16Be(bytes->first<2>());
}

std::optional<std::uint32_t> ByteReader::readU32() {
    const auto bytes = readBytes(4);
    if (!bytes) return std::nullopt;
    return readU32Be(bytes->first<4>());
}

std::optional<std::span<const std::uint8_t>> ByteReader::readU8Prefixed() {
    const auto length = readU8();
    if (!length) return std::nullopt;
    return readBytes(*length);
}

bool ByteReader::skip(std::size_t n) { return readBytes(n).has_value(); }

std::optional<ByteReader> ByteReader::sub(std::size_t n) {
    const auto bytes = readBytes(n);
    if (!bytes) return std::nullopt;
    return ByteReader(*bytes);
}

} // namespace velmora
