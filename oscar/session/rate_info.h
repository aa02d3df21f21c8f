// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/byte_reader.h"
#include "oscar/wire/rate_change_codes.h"
#include "rate/rate_class.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

/// Bytes of one class record in 01,07 and 01,0A: id, eight uint32 values, state.
inline constexpr std::size_t kRateClassRecordSize = 35;

/// One (family, subtype) pair of a rate group, with the class the group names.
struct RateGroupPair {
    std::uint16_t classId = 0;
    std::uint16_t family = 0;
    std::uint16_t subtype = 0;

    bool operator==(const RateGroupPair&) const = default;
};

/// The rate-parameters reply (SNAC 01,07) as far as its bytes go.
struct RateInfo {
    std::vector<RateClassRecord> classes; ///< in the order the server listed them
    std::vector<RateGroupPair> pairs;     ///< group by group, in the server's order
    bool class3Announced = false;         ///< a record with class id 3 was among the classes
    /// A count promised more records or pairs than the SNAC holds; what was there is kept.
    bool truncated = false;
};

/// Reads one class record: id, window, clear, alert, limit, disconnect, current and maximum
/// level, last time, state. Fails, and fails `reader`, when fewer than 35 bytes are left.
[[nodiscard]] std::optional<RateClassRecord> readRateClassRecord(ByteReader& reader);

/// Parses the data of a 01,07 SNAC (from payload offset 10): the class count, the records,
/// then groups (class id, pair count, pairs) to the end. Counts from the wire are never
/// trusted beyond the bytes that are there, so a huge count costs nothing.
[[nodiscard]] RateInfo parseRateInfo(ByteReader data);

/// A rate-change notice (SNAC 01,0A) that carries a class record.
struct RateChange {
    std::uint16_t code = 0;
    RateClassRecord record;
};

/// Parses the data of a 01,0A SNAC (from payload offset 10). Nothing for a code other than
/// 2, 4 or 8, which carries no record the program reads, or when the record is cut short:
/// such a notice must not change any class.
[[nodiscard]] std::optional<RateChange> parseRateChange(ByteReader data);

} // namespace velmora
