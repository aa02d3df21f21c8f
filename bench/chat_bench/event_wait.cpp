// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/chat_bench/event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace velmora {

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // Wakes the blocking event processing below when nothing else happens.
    QTimer ticker;
    ticker.start(10);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runEventsFor(std::chrono::milliseconds duration) {
    static_cast<void>(runEventsUntil([] { return false; }, duration));
}

} // namespace velmora
