// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/snac.h"

namespace velmora {

std::optional<SnacHeader> parseSnacHeader(ByteReader& payload) {
    const auto family = payload.readU16();
    const auto subtype = payload.readU16();
    const auto flags = payload.readU16();
    const auto requestId = payload.readU32();
    // All four reads run before the check. A short payload leaves some read empty, and any empty
    // read discards the whole header.
    if (!family || !subtype || !flags || !requestId) return std::nullopt;
    return SnacHeader{{*family, *subtype}, *flags, *requestId};
}

} // namespace velmora
