// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/flap.h"

#include "oscar/wire/byte_reader.h"

namespace velmora {

FlapHeaderStatus parseFlapHeader(std::span<const std::uint8_t> bytes, FlapHeader& header) {
    // The start byte alone already tells a stream out of step, before the rest has arrived.
    if (!bytes.empty() && bytes[0] != kFlapStartByte) return FlapHeaderStatus::BadStartByte;
    ByteReader reader(bytes);
    if (!reader.skip(1)) return FlapHeaderStatus::NeedMore;
    const auto channel = reader.readU8();
    const auto sequence = reader.readU16();
    const auto length = reader.readU16();
    if (!channel || !sequence || !length) return FlapHeaderStatus::NeedMore;
    header = FlapHeader{static_cast<FlapChannel>(*channel), *sequence, *length};
    return FlapHeaderStatus::Ok;
}

} // namespace velmora
