// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

/// One FLAP frame as it came off the connection; the start byte and length are implied by
/// the payload, which the frame owns.
struct ReceivedFrame {
    std::uint8_t channel = 0; ///< any value the peer sent; only 1, 2 and 4 are acted on
    std::uint16_t sequence = 0;
    std::vector<std::uint8_t> payload; ///< exactly the header's payload length

    friend bool operator==(const ReceivedFrame&, const ReceivedFrame&) = default;
};

} // namespace velmora
