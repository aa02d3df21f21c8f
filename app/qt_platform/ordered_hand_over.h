// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace velmora {

/// Runs functions on the thread of this object's event loop, in the order they were handed
/// over from any thread. The functions wait in a queue of our own under a mutex, and the event
/// that runs them carries nothing: the hand-over of their data is a lock that race detectors
/// see, which they cannot in Qt's posted functors when Qt itself is not built for them.
class OrderedHandOver : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    void handOver(std::function<void()> work);

  private:
    Q_INVOKABLE void runHandedOver();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

} // namespace velmora
