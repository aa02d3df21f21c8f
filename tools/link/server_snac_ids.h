// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/snac_ids.h"

namespace velmora {

// SNACs of the server's side of the exchange that the program itself never names.
// "->" sent by a client, "<-" sent by the server.

inline constexpr SnacId kSnac_01_08_RateAck{0x0001, 0x0008};             ///< -> class ids (most clients)
inline constexpr SnacId kSnac_01_18_FamilyVersionsReply{0x0001, 0x0018}; ///< <- families and versions

} // namespace velmora
