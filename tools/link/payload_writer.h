// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

/// Largest payload a FLAP frame can announce.
inline constexpr std::size_t kMaxFlapPayload = 0xFFFF;
/// SNAC flag bit telling that a uint16-length-prefixed block comes before the data.
inline constexpr std::uint16_t kSnacFlagPrefixedBlock = 0x8000;

/// Builds a FLAP payload front to back, integers big-endian. Callers check `size()` against
/// kMaxFlapPayload before sending; lengths that a field cannot hold are the caller's bug.
class PayloadWriter {
  public:
    PayloadWriter() = default;
    /// Starts a channel-2 payload with its 10-byte SNAC header.
    PayloadWriter(SnacId id, std::uint32_t requestId, std::uint16_t flags = 0);

    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void u16Le(std::uint16_t value);
    void u32Le(std::uint32_t value);
    void bytes(std::span<const std::uint8_t> value);
    void bytes(std::string_view value);
    /// A uint8 length and the text: a screen name (UIN).
    void screenName(std::string_view uin);
    void tlv(std::uint16_t type, std::span<const std::uint8_t> value);
    void tlv(std::uint16_t type, std::string_view value);
    void tlvU16(std::uint16_t type, std::uint16_t value);
    void tlvU32(std::uint16_t type, std::uint32_t value);

    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] const std::vector<std::uint8_t>& data() const { return m_bytes; }
    [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(m_bytes); }

  private:
    std::vector<std::uint8_t> m_bytes;
};

/// A whole frame: header (start byte, channel, sequence, payload length) and payload. The
/// payload must not exceed kMaxFlapPayload.
[[nodiscard]] std::vector<std::uint8_t> encodeFlapFrame(FlapChannel channel, std::uint16_t sequence,
                                                        std::span<const std::uint8_t> payload);

} // namespace velmora
