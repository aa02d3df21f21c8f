// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

/// One received TLV element: a uint16 type, a uint16 length and that many value bytes.
struct Tlv {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> value;

    /// A reader limited to the value, so reading it cannot run into the next element.
    [[nodiscard]] ByteReader reader() const { return ByteReader(value); }
};

/// Reads one TLV. Fails, and fails `reader`, when the header or the declared value length
/// does not fit in what is left.
[[nodiscard]] std::optional<Tlv> readTlv(ByteReader& reader);

/// A run of TLVs that follow each other without gaps, walked front to back. The walk stops at
/// the end of the run or at the first element that does not fit (then `malformed()`).
class TlvRun {
  public:
    /// The TLVs that fill `run` to its end (a login reply, for instance).
    explicit TlvRun(ByteReader run) : m_start(run), m_cursor(run) {}

    /// Takes `count` TLVs from `reader` (the count was read before them) and advances the
    /// reader past them. Fails, and fails `reader`, when fewer complete TLVs are there.
    [[nodiscard]] static std::optional<TlvRun> takeByCount(ByteReader& reader, std::size_t count);
    /// Takes the next `byteLength` bytes of `reader` as a run (the length was read before it).
    /// Fails, and fails `reader`, when fewer bytes are left; a bad element inside the run
    /// cannot reach past those bytes.
    [[nodiscard]] static std::optional<TlvRun> takeByLength(ByteReader& reader, std::size_t byteLength);

    /// The next TLV, or nothing at the end of the run or at a malformed element.
    [[nodiscard]] std::optional<Tlv> next();
    /// The first TLV of the given type, searched from the start of the run whatever `next`
    /// has walked; elements behind a malformed one are not seen.
    [[nodiscard]] std::optional<Tlv> find(std::uint16_t type) const;
    /// True when the walk stopped at an element whose header or value ran past the run.
    [[nodiscard]] bool malformed() const { return m_cursor.failed(); }

  private:
    ByteReader m_start;
    ByteReader m_cursor;
};

} // namespace velmora
