// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/pacing.h"

#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "common/system_line.h"
#include "common/timer.h"
#include "oscar/wire/rate_change_codes.h"
#include "oscar/wire/snac_ids.h"
#include "rate/rate_limiter.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

/// Slow speed: the fewer members, the faster the pace; each row holds up to `maxMembers`.
struct SlowRow {
    std::size_t maxMembers;
    PacingValues values;
};
// Rows must stay in ascending maxMembers order, because slowValues takes the first row that fits.
// For example, 4 members skip the rows for 2 and 3 and get the 5-member row: a 2000 ms tick and a
// burst limit of 3.
constexpr std::array kSlowRows{
    SlowRow{2, {1000, 2000, 4000, 5000, 3, 4}},   SlowRow{3, {1000, 3000, 4000, 5000, 3, 4}},
    SlowRow{5, {2000, 4000, 5000, 6000, 3, 3}},   SlowRow{7, {4000, 6000, 8000, 9000, 2, 2}},
    SlowRow{12, {5000, 7000, 8000, 10000, 2, 2}},
};
constexpr PacingValues kSlowCrowded{6000, 7000, 8000, 10000, 2, 2};

PacingValues slowValues(std::size_t members) {
    for (const SlowRow& row : kSlowRows) {
        if (members <= row.maxMembers) return row.values;
    }
    // More than 12 members, the last row's bound, fall through to this crowded setting.
    return kSlowCrowded;
}

} // namespace

Pacing::Pacing(RateLimiter& limiter, SettingsStore& settings, ConsolePort& console, Timer& senderTimer,
               MemberCount memberCount)
    : m_limiter(limiter), m_settings(settings), m_console(console), m_senderTimer(senderTimer),
      m_memberCount(std::move(memberCount)) {}

PacingValues Pacing::values() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

std::uint16_t Pacing::burstLimit() const {
    std::lock_guard lock(m_mutex);
    return m_values.burstLimit;
}

void Pacing::recomputePacing() {
    const ChatSpeed speed = m_settings.read([](const Settings& s) { return s.chatSpeed(); });
    // At medium and fast speed the values go back to the struct defaults, and the limiter gets the
    // matching admission mode.
    if (speed != ChatSpeed::Slow) {
        {
            std::lock_guard lock(m_mutex);
            m_values = PacingValues{};
        }
        // The timer keeps its interval: whoever changed the speed sets it afterwards.
        m_limiter.setSpeedMode(speedModeOf(speed));
        return;
    }
    // The member count is taken before the lock, so the callback never runs with m_mutex held.
    const PacingValues values = slowValues(m_memberCount());
    {
        std::lock_guard lock(m_mutex);
        m_values = values;
    }
    // At slow speed this sets the timer's interval directly, replacing any longer interval an
    // earlier slow-down notice had set.
    m_senderTimer.setInterval(values.tickInterval);
}

void Pacing::onRateParameters(bool signOnInProgress, bool class3Announced) {
    if (!signOnInProgress || class3Announced) return;
    writeSystemLine("Внимание! Ограничения не получены!");
    writeSystemLine("Безопасная скорость пока недоступена!");
    // Only the slow flag is set: it wins over the others wherever the speed is read.
    m_settings.update([](Settings& s) { s.chatSpeedSlow = true; });
}

void Pacing::onRateChange(std::uint16_t code, const RateClassRecord& record) {
    // The stored slow flag alone picks the path, so a slow speed set by onRateParameters applies
    // here at once.
    if (m_settings.read([](const Settings& s) { return s.chatSpeedSlow; })) {
        reactAtSlowSpeed(code, record);
    } else if (code == kRateChangeSlowDown &&
               record.classId ==
                   m_limiter.classOfSnac(kSnac_04_06_SendMessage.family, kSnac_04_06_SendMessage.subtype)) {
        m_limiter.clearClass3Boost();
    }
    // Only these three codes carry a class record, so only they update the limiter's class, after
    // the reaction above.
    if (code == kRateChangeWarning || code == kRateChangeCleared || code == kRateChangeSlowDown)
        m_limiter.setRateClass(record);
}

void Pacing::reactAtSlowSpeed(std::uint16_t code, const RateClassRecord& record) {
    if (code == kRateChangeCleared) {
        std::uint16_t interval = 0;
        {
            std::lock_guard lock(m_mutex);
            // The burst returns to its normal limit. The interval is copied under the lock, and
            // the timer is touched only after the lock is released.
            m_values.burstLimit = m_values.normalBurstLimit;
            interval = m_values.tickInterval;
        }
        // Started first, because a notice whose current level is below the limit may have stopped
        // it.
        m_senderTimer.start();
        m_senderTimer.setInterval(interval);
        writeSystemLine("Сервер сообщает о нормальной работе чата.");
    } else if (code == kRateChangeSlowDown) {
        slowDown(record);
    }
}

void Pacing::slowDown(const RateClassRecord& record) {
    const std::uint32_t limit = record.limitLevel;
    const std::uint32_t current = record.currentLevel;
    const std::uint32_t alert = record.alertLevel;
    // A current level below the limit level pauses the sender. The lines are written only if the
    // timer was still running.
    if (limit > current) {
        if (m_senderTimer.isEnabled()) {
            writeSystemLine("Чат приостанавливается по требованию сервера ICQ.");
            writeSystemLine("Подождите возобновления работы.");
            writeSystemLine("Возможна потеря сообщений.");
            m_senderTimer.stop(); // until a cleared notice or a new connection starts it
        }
        return;
    }
    if (current >= alert) return;
    // limit <= current < alert here, so neither the step nor the bounds below can wrap.
    const std::uint32_t step = (alert - limit) / 3;
    const PacingValues values = this->values();
    // Warns only while the timer still runs at the normal tick, so repeated notices do not repeat
    // the line.
    if (m_senderTimer.interval() == values.tickInterval)
        writeSystemLine("Слишком много сообщений. Чат замедляется.");
    std::uint16_t interval = values.tickSevere;
    std::uint16_t burstLimit = 1;
    if (current >= alert - step) {
        interval = values.tickMild;
        burstLimit = 2;
    } else if (current >= limit + step) {
        interval = values.tickStrong;
        burstLimit = 2;
    }
    m_senderTimer.setInterval(interval);
    // The lock is taken only after the timer call, so no call goes out with m_mutex held.
    std::lock_guard lock(m_mutex);
    m_values.burstLimit = burstLimit;
}

void Pacing::writeSystemLine(const char* utf8Text) {
    // The literals here are UTF-8; the console line is written in Windows-1251.
    velmora::writeSystemLine(m_console, m_settings, cp1251::fromUtf8(utf8Text));
}

} // namespace velmora
