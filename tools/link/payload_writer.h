// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/wire_appends.h"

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

/// Builds a FLAP payload front to back with the appends of `WireAppends`, integers big-endian
/// unless named otherwise. Callers check `size()` against kMaxFlapPayload before sending;
/// lengths that a field cannot hold are the caller's bug.
class PayloadWriter : public WireAppends<PayloadWriter> {
  public:
    PayloadWriter() = default;
    /// Starts a channel-2 payload with its 10-byte SNAC header.
    PayloadWriter(SnacId id, std::uint32_t requestId, std::uint16_t flags = 0);

    void putU16Le(std::uint16_t value);
    void putU32Le(std::uint32_t value);
    /// A uint8 length and the text: a screen name (UIN).
    void putScreenName(std::string_view uin);

    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    [[nodiscard]] const std::vector<std::uint8_t>& data() const { return m_bytes; }
    [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(m_bytes); }

  private:
    friend class WireAppends<PayloadWriter>;
    void appendBytes(std::span<const std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }

    std::vector<std::uint8_t> m_bytes;
};

/// A whole frame: header (start byte, channel, sequence, payload length) and payload. The
/// payload must not exceed kMaxFlapPayload.
[[nodiscard]] std::vector<std::uint8_t> encodeFlapFrame(FlapChannel channel, std::uint16_t sequence,
                                                        std::span<const std::uint8_t> payload);

} // namespace velmora
