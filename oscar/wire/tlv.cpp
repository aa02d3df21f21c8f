// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/tlv.h"

namespace velmora {

std::optional<Tlv> readTlv(ByteReader& reader) {
    const auto type = reader.readU16();
    const auto length = reader.readU16();
    if (!type || !length) return std::nullopt;
    const auto value = reader.readBytes(*length);
    if (!value) return std::nullopt;
    return Tlv{*type, *value};
}

std::optional<TlvRun> TlvRun::takeByCount(ByteReader& reader, std::size_t count) {
    ByteReader start = reader;
    // Each element takes at least 4 bytes, so a huge count from the wire ends as soon as the
    // bytes do: the first read past the end fails the reader.
    for (std::size_t i = 0; i < count; ++i) {
        if (!readTlv(reader)) return std::nullopt;
    }
    // Cannot fail: the elements just read lie within `start`.
    return TlvRun(*start.sub(start.remaining() - reader.remaining()));
}

std::optional<TlvRun> TlvRun::takeByLength(ByteReader& reader, std::size_t byteLength) {
    const auto run = reader.sub(byteLength);
    if (!run) return std::nullopt;
    return TlvRun(*run);
}

std::optional<Tlv> TlvRun::next() {
    if (m_cursor.atEnd()) return std::nullopt;
    return readTlv(m_cursor);
}

std::optional<Tlv> TlvRun::find(std::uint16_t type) const {
    TlvRun walk(m_start);
    while (const auto tlv = walk.next()) {
        if (tlv->type == type) return tlv;
    }
    return std::nullopt;
}

} // namespace velmora
