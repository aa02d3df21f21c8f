// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rate/rate_class.h"
#include "tools/link/payload_writer.h"

namespace velmora {

/// Writes a class record as 01,07 and 01,0A carry it: id, eight uint32 values, the state
/// byte; `readRateClassRecord` (oscar/session/rate_info.h) reads it back.
void writeRateClassRecord(PayloadWriter& out, const RateClassRecord& record);

} // namespace velmora
