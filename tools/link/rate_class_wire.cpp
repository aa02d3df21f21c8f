// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/link/rate_class_wire.h"

namespace velmora {

void writeRateClassRecord(PayloadWriter& out, const RateClassRecord& record) {
    out.u16(record.classId);
    out.u32(record.windowSize);
    out.u32(record.clearLevel);
    out.u32(record.alertLevel);
    out.u32(record.limitLevel);
    out.u32(record.disconnectLevel);
    out.u32(record.currentLevel);
    out.u32(record.maxLevel);
    out.u32(record.lastTime);
    out.u8(record.state);
}

} // namespace velmora
