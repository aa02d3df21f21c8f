// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/link/rate_class_wire.h"

namespace velmora {

// The reader takes the fields back in this same order: 2 + 8 × 4 + 1 = 35 bytes per record, with
// no padding or length.
void writeRateClassRecord(PayloadWriter& out, const RateClassRecord& record) {
    out.putU16(record.classId);
    out.putU32(record.windowSize);
    out.putU32(record.clearLevel);
    out.putU32(record.alertLevel);
    out.putU32(record.limitLevel);
    out.putU32(record.disconnectLevel);
    out.putU32(record.currentLevel);
    out.putU32(record.maxLevel);
    out.putU32(record.lastTime);
    out.putU8(record.state);
}

} // namespace velmora
