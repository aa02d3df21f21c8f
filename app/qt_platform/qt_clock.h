// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"

namespace velmora {

/// The system's monotonic millisecond tick (cut to 32 bits) and local time.
class QtClock : public Clock {
  public:
    std::uint32_t tickMs() const override;
    TimeOfDay localTime() const override;
    void sleepMs(std::uint32_t ms) override;
};

} // namespace velmora
