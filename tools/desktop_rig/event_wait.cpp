// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/desktop_rig/event_wait.h"

#include <QCoreApplication>
#include <QTimer>

namespace velmora {

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // done is checked before any wait, so a condition already true returns at once, even with a
    // zero timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The empty single shot wakes the blocking processEvents after 10 ms, so done is checked
        // again even when nothing else arrives.
        QTimer::singleShot(10, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace velmora
