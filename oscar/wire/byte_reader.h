// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

/// A cursor over received bytes that can never read past its end. Integers are big-endian.
/// A read advances only when it succeeds; the first failed read marks the reader as failed,
/// and from then on every read fails, so a parser can read a whole record and check once.
class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::optional<std::uint8_t> readU8();
    [[nodiscard]] std::optional<std::uint16_t> readU16();
    [[nodiscard]] std::optional<std::uint32_t> readU32();
    /// The next `n` bytes, without copying; they stay valid as long as the underlying buffer.
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> readBytes(std::size_t n);
    /// A field made of a uint8 length and that many bytes, such as a screen name (UIN).
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> readU8Prefixed();
    /// Steps over `n` bytes; false (and failed) when fewer remain.
    [[nodiscard]] bool skip(std::size_t n);
    /// Consumes the next `n` bytes and returns a reader limited to them, so a field with a
    /// declared length cannot be read beyond it.
    [[nodiscard]] std::optional<ByteReader> sub(std::size_t n);

    /// Bytes left to read; 0 once a read has failed.
    [[nodiscard]] std::size_t remaining() const { return m_failed ? 0 : m_bytes.size() - m_pos; }
    /// True when every byte was read and no read failed: the check that ends a parser that
    /// must consume its whole input.
    [[nodiscard]] bool atEnd() const { return !m_failed && m_pos == m_bytes.size(); }
    [[nodiscard]] bool failed() const { return m_failed; }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace velmora
