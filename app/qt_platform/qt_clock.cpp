// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/qt_clock.h"

#include <QThread>
#include <QTime>

#include <chrono>

namespace velmora {

std::uint32_t QtClock::tickMs() const {
    // Only differences modulo 2^32 matter, so the monotonic clock's epoch does not.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

TimeOfDay QtClock::localTime() const {
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second()};
}

void QtClock::sleepMs(std::uint32_t ms) { QThread::msleep(ms); }

} // namespace velmora
