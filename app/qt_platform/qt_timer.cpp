// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/qt_timer.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace velmora {

// The timeout connection's context is the QTimer itself, so the lambda always runs on the timer's
// thread.
QtTimer::QtTimer() : m_timer(std::make_unique<QTimer>()) {
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        // A stop requested from another thread may not have reached the QTimer yet.
        if (m_enabled.load() && m_onTick) m_onTick();
    });
}

QtTimer::~QtTimer() = default;

void QtTimer::setHandler(std::function<void()> onTick) { m_onTick = std::move(onTick); }

void QtTimer::setInterval(std::uint32_t ms) {
    // Bumping the generation after storing the interval makes the next apply restart the QTimer
    // even while it is active, so the new interval counts from now.
    m_interval.store(ms);
    ++m_generation;
    applyOnTimerThread();
}

std::uint32_t QtTimer::interval() const { return m_interval.load(); }

void QtTimer::start() {
    if (m_enabled.exchange(true)) return; // already running: keeps counting
    ++m_generation;
    applyOnTimerThread();
}

void QtTimer::stop() {
    m_enabled.store(false);
    applyOnTimerThread();
}

bool QtTimer::isEnabled() const { return m_enabled.load(); }

void QtTimer::applyOnTimerThread() {
    auto apply = [this] {
        const bool enabled = m_enabled.load();
        const std::uint64_t generation = m_generation.load();
        if (!enabled) {
            m_timer->stop();
        } else if (!m_timer->isActive() || generation != m_appliedGeneration) {
            m_timer->start(static_cast<int>(m_interval.load()));
        }
        m_appliedGeneration = generation;
    };
    // apply reads the atomics when it runs rather than capturing them, so when several calls queue
    // applies, the first to run already sets the last wanted state and the later ones find nothing
    // new.
    if (QThread::currentThread() == m_timer->thread())
        apply();
    else
        QMetaObject::invokeMethod(m_timer.get(), apply, Qt::QueuedConnection);
}

} // namespace velmora
