// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/ordered_hand_over.h"

namespace velmora {

void OrderedHandOver::handOver(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(this, "runHandedOver", Qt::QueuedConnection);
}

void OrderedHandOver::runHandedOver() {
    // One event per hand-over: take one function each time, so the order holds and a function
    // that hands over more work does not starve the loop.
    std::function<void()> work;
    {
        std::lock_guard lock(m_mutex);
        if (m_work.empty()) return;
        work = std::move(m_work.front());
        m_work.pop_front();
    }
    work();
}

} // namespace velmora
