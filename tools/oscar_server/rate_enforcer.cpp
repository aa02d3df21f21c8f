// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/rate_enforcer.h"

#include "common/clock.h"

#include <algorithm>

namespace velmora {
namespace {
/// The server replays elapsed time once; only the client may count it more often.
constexpr std::uint32_t kNoBoost = 1;
} // namespace

RateEnforcer::RateEnforcer(const RateTable& table, std::uint32_t now) {
    for (const RateClassRecord& announced : table.classes) {
        // Every class starts in Clear with its announced current level, whatever band that level
        // lies in.
        m_classes.push_back(Tracked{announced, announced.currentLevel, now, RateState::Clear});
    }
    for (const RateGroup& group : table.groups) {
        const auto tracked = std::find_if(m_classes.begin(), m_classes.end(), [&](const Tracked& c) {
            return c.announced.classId == group.classId;
        });
        if (tracked == m_classes.end()) continue; // a group of an unannounced class limits nothing
        // If two groups list the same SNAC, the later group's class wins, since each assignment
        // overwrites the earlier mapping.
        for (const SnacId snac : group.snacs)
            m_classIndexOfSnac[snac.key()] = static_cast<std::size_t>(tracked - m_classes.begin());
    }
}

RateVerdict RateEnforcer::admit(SnacId snac, std::uint32_t now) {
    RateVerdict verdict;
    const auto mapped = m_classIndexOfSnac.find(snac.key());
    // The default verdict is Pass with no notices. An unmapped SNAC touches no class state at all.
    if (mapped == m_classIndexOfSnac.end()) return verdict;
    Tracked& tracked = m_classes[mapped->second];
    const RateClassRecord& limits = tracked.announced;

    // The level is brought forward over the ticks since the class's previous packet. lastTick
    // moves even for a packet that is then dropped or disconnected, which is how dropped packets
    // keep pulling the level down.
    tracked.level = nextLevel(limits, tracked.level, tickDiff(now, tracked.lastTick), kNoBoost);
    tracked.lastTick = now;
    const std::uint32_t level = tracked.level;
    const RateState before = tracked.state;

    // Checked first, and with no state change or notice. The caller is expected to close the
    // connection rather than tell the client.
    if (level < limits.disconnectLevel) {
        verdict.action = RateAction::Disconnect;
        return verdict;
    }
    // The bands are tested from the bottom up. Example with disconnect 1000, limit 2000, alert
    // 3000 and clear 4000: a level of 2500 reached from Clear moves to Alert with a plain and a
    // prefixed warning. 1500 gives Drop, plus one limited notice on entry. 3500 reached from Alert
    // changes nothing, but reached from Limited goes back to Alert with a plain warning. 4000 or
    // more from a non-Clear state gives Clear.
    if (level < limits.limitLevel) {
        verdict.action = RateAction::Drop;
        tracked.state = RateState::Limited;
        if (before != RateState::Limited)
            verdict.notices.push_back({kRateCodeLimited, RateNoticeForm::Plain, {}});
    } else if (level < limits.alertLevel) {
        tracked.state = RateState::Alert;
        if (before != RateState::Alert)
            verdict.notices.push_back({kRateCodeWarning, RateNoticeForm::Plain, {}});
        // The client's boosted replay of class 3 ends only on a prefixed notice.
        if (before == RateState::Clear)
            verdict.notices.push_back({kRateCodeWarning, RateNoticeForm::Prefixed, {}});
    } else if (level >= limits.clearLevel && before != RateState::Clear) {
        tracked.state = RateState::Clear;
        verdict.notices.push_back({kRateCodeClear, RateNoticeForm::Plain, {}});
    } else if (before == RateState::Limited) {
        // Between alert and clear the drop is over, but the class is not clear yet.
        tracked.state = RateState::Alert;
        verdict.notices.push_back({kRateCodeWarning, RateNoticeForm::Plain, {}});
    }
    for (RateNotice& notice : verdict.notices)
        notice.record = recordOf(tracked, now);
    return verdict;
}

std::optional<RateClassRecord> RateEnforcer::snapshot(std::uint16_t classId, std::uint32_t now) const {
    // A linear search by class id that takes the first class with that id. The read is pure:
    // unlike admit, it does not move the stored level.
    const auto tracked = std::find_if(m_classes.begin(), m_classes.end(),
                                      [&](const Tracked& c) { return c.announced.classId == classId; });
    if (tracked == m_classes.end()) return std::nullopt;
    return recordOf(*tracked, now);
}

std::optional<std::uint16_t> RateEnforcer::classOf(SnacId snac) const {
    const auto mapped = m_classIndexOfSnac.find(snac.key());
    if (mapped == m_classIndexOfSnac.end()) return std::nullopt;
    return m_classes[mapped->second].announced.classId;
}

RateClassRecord RateEnforcer::recordOf(const Tracked& tracked, std::uint32_t now) {
    RateClassRecord record = tracked.announced;
    record.currentLevel = tracked.level;
    // lastTime is the ticks since the class last counted a packet, and the state goes out as its
    // number: 0 Clear, 1 Alert, 2 Limited.
    record.lastTime = tickDiff(now, tracked.lastTick);
    record.state = static_cast<std::uint8_t>(tracked.state);
    return record;
}

} // namespace velmora
