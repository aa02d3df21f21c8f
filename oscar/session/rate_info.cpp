// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/rate_info.h"

namespace velmora {

namespace {

/// The code-8 record starts ten bytes after where the code-2 and code-4 record does.
constexpr std::size_t kSlowDownRecordShift = 10;
// The class id whose appearance among the records sets RateInfo::class3Announced, which onRateInfo
// passes on to Pacing.
constexpr std::uint16_t kRequiredClassId = 3;

} // namespace

// All ten fields are read before any check, so a record cut short still advances the reader up to
// where it failed. The record is returned only when the final uint8 read succeeded. Two bytes of
// id, eight uint32 values and one byte of state make 35 bytes, matching kRateClassRecordSize.
std::optional<RateClassRecord> readRateClassRecord(ByteReader& reader) {
    RateClassRecord record;
    const auto classId = reader.readU16();
    const auto window = reader.readU32();
    const auto clear = reader.readU32();
    const auto alert = reader.readU32();
    const auto limit = reader.readU32();
    const auto disconnect = reader.readU32();
    const auto current = reader.readU32();
    const auto max = reader.readU32();
    const auto lastTime = reader.readU32();
    const auto state = reader.readU8();
    // Failures are sticky, so checking the last field covers the whole record.
    if (!state) return std::nullopt;
    record.classId = *classId;
    record.windowSize = *window;
    record.clearLevel = *clear;
    record.alertLevel = *alert;
    record.limitLevel = *limit;
    record.disconnectLevel = *disconnect;
    record.currentLevel = *current;
    record.maxLevel = *max;
    record.lastTime = *lastTime;
    record.state = *state;
    return record;
}

// A count promising more records than the bytes hold stops at the first short record. Example:
// count 2 with one full 35-byte record after it gives one class and truncated set. The caller
// still applies that one class.
RateInfo parseRateInfo(ByteReader data) {
    RateInfo info;
    const auto classCount = data.readU16();
    if (!classCount) {
        info.truncated = true;
        return info;
    }
    // Each record consumes 35 bytes, so the loop ends with the data whatever the count says.
    for (std::uint16_t i = 0; i < *classCount; ++i) {
        const auto record = readRateClassRecord(data);
        if (!record) {
            info.truncated = true;
            return info;
        }
        // Once any record carries class 3, the flag stays set for every later record.
        info.class3Announced = info.class3Announced || record->classId == kRequiredClassId;
        info.classes.push_back(*record);
    }
    // Each group is a class id and a pair count, followed by that many four-byte pairs. Groups
    // repeat until no byte is left. One stray byte after the last group fails both reads and marks
    // the result truncated.
    while (data.remaining() > 0) {
        const auto classId = data.readU16();
        const auto pairCount = data.readU16();
        // The failure is sticky, so checking the count also covers a failed class id read.
        if (!pairCount) {
            info.truncated = true;
            return info;
        }
        for (std::uint16_t i = 0; i < *pairCount; ++i) {
            const auto family = data.readU16();
            const auto subtype = data.readU16();
            // Checking the subtype covers the family too. Pairs read before the cut stay in the
            // result.
            if (!subtype) {
                info.truncated = true;
                return info;
            }
            info.pairs.push_back({*classId, *family, *subtype});
        }
    }
    return info;
}

// Codes 2 and 4 carry their record right after the code. kRateChangeSlowDown first needs
// kSlowDownRecordShift bytes skipped. Any other code, or a record cut short, yields nothing, so
// Pacing never sees a partial record.
std::optional<RateChange> parseRateChange(ByteReader data) {
    const auto code = data.readU16();
    if (!code) return std::nullopt;
    if (*code == kRateChangeSlowDown) {
        if (!data.skip(kSlowDownRecordShift)) return std::nullopt;
    } else if (*code != kRateChangeWarning && *code != kRateChangeCleared) {
        return std::nullopt;
    }
    const auto record = readRateClassRecord(data);
    if (!record) return std::nullopt;
    return RateChange{*code, *record};
}

} // namespace velmora
