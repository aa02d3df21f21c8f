// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/snac.h"
#include "rate/rate_class.h"
#include "tools/link/payload_writer.h"

#include <cstdint>
#include <vector>

namespace velmora {

/// The SNACs that count against one rate class.
struct RateGroup {
    std::uint16_t classId = 0;
    std::vector<SnacId> snacs;
};

/// The rate table a classic server announces.
struct RateTable {
    std::vector<RateClassRecord> classes;
    std::vector<RateGroup> groups;
};

/// Five classes with the levels classic servers announce; class 3 holds the instant message 04,06
/// (window 20, clear 5100, alert 5000, limit 4000, disconnect 3000, max 6000). Every SNAC the
/// client sends belongs to a group. Each class starts at its maximum level.
[[nodiscard]] RateTable classicRateTable();

/// The 01,07 data: class count, the class records, then each group's class id, pair count and pairs.
void writeRateInfo(PayloadWriter& out, const RateTable& table);

} // namespace velmora
