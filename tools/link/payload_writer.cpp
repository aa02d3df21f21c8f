// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/link/payload_writer.h"

#include "oscar/wire/byte_order.h"

#include <cassert>

namespace velmora {

PayloadWriter::PayloadWriter(SnacId id, std::uint32_t requestId, std::uint16_t flags) {
    putSnacHeader(id, requestId, flags);
}

// The value is swapped first, then written big-endian, so the low byte goes out first: 0x1234 is
// sent as 34 12.
void PayloadWriter::putU16Le(std::uint16_t value) { putU16(swapped16(value)); }

void PayloadWriter::putU32Le(std::uint32_t value) { putU32(swapped32(value)); }

void PayloadWriter::putScreenName(std::string_view uin) {
    // The length prefix is a single byte, so a name can be 0 to 255 bytes long.
    assert(uin.size() <= 0xFF);
    putU8(static_cast<std::uint8_t>(uin.size()));
    putBytes(uin);
}

// A six-byte header comes before the payload: a 4-byte payload with sequence 7 gives the start
// byte, the channel, 00 07, 00 04, then the four bytes.
std::vector<std::uint8_t> encodeFlapFrame(FlapChannel channel, std::uint16_t sequence,
                                          std::span<const std::uint8_t> payload) {
    assert(payload.size() <= kMaxFlapPayload);
    PayloadWriter frame;
    frame.putU8(kFlapStartByte);
    frame.putU8(static_cast<std::uint8_t>(channel));
    frame.putU16(sequence);
    frame.putU16(static_cast<std::uint16_t>(payload.size()));
    frame.putBytes(payload);
    return frame.take();
}

} // namespace velmora
