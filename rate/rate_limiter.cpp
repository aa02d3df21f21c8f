// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/rate_limiter.h"

#include "common/clock.h"
#include "common/settings.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"

#include <algorithm>
#include <mutex>

namespace velmora {

namespace {

// Keeps the server's rate classes and the SNAC-to-class map under one class lock, and replays each
// class's moving average locally. setRateClass and mapSnacToClass fill the tables from
// announcements, and classOfPacket finds a frame's class from its family and subtype. Before a
// packet goes, resetProjection starts a scratch projection from the committed level, and
// sendAllowance advances that projection by one packet. Once a burst is written, commitSentClasses
// advances the committed levels in sending order. The speed mode and the class 3 boost are
// atomics, read without the class lock.
constexpr std::uint16_t kBoostedClassId = 3;

// Shared by both findClass overloads: auto* deduces a const pointer for the const table and a
// mutable one otherwise. It is a linear scan that returns nullptr when no class has the id.
template <typename Classes> auto* findIn(Classes& classes, std::uint16_t classId) {
    const auto found = std::find_if(classes.begin(), classes.end(),
                                    [classId](const RateClass& c) { return c.announced.classId == classId; });
    return found == classes.end() ? nullptr : &*found;
}

} // namespace

RateLimiter::RateLimiter(const Clock& clock, const SettingsStore& settings)
    : m_clock(clock), m_settings(settings) {}

void RateLimiter::setRateClass(const RateClassRecord& record) {
    if (record.classId == 0) return; // 0 names no class; storing it would make class 0 limited
    std::lock_guard lock(m_classLock);
    // Overwriting keeps lastCommitTick and the projection, so a re-announcement does not restart
    // the local ticks, but the server's currentLevel does replace the committed level.
    if (RateClass* known = findClass(record.classId)) {
        known->announced = record;
        return;
    }
    // Dates the last use back by lastTime: at tick 10000 with lastTime 2500, both ticks become
    // 7500, so the first admission counts 2500 ms plus the time since as elapsed.
    const std::uint32_t since = m_clock.tickMs() - record.lastTime; // modulo 2^32, like every tick
    m_classes.push_back(RateClass{record, since, record.currentLevel, since});
}

std::optional<RateClassRecord> RateLimiter::getRateClass(std::uint16_t classId) const {
    std::lock_guard lock(m_classLock);
    const RateClass* found = findClass(classId);
    if (!found) return std::nullopt;
    return found->announced;
}

std::optional<RateClass> RateLimiter::rateClassState(std::uint16_t classId) const {
    std::lock_guard lock(m_classLock);
    const RateClass* found = findClass(classId);
    if (!found) return std::nullopt;
    return *found;
}

void RateLimiter::mapSnacToClass(std::uint16_t family, std::uint16_t subtype, std::uint16_t classId) {
    std::lock_guard lock(m_classLock);
    m_snacClasses[SnacId{family, subtype}.key()] = classId;
}

std::uint16_t RateLimiter::classOfSnac(std::uint16_t family, std::uint16_t subtype) const {
    std::lock_guard lock(m_classLock);
    // With no class announced, every packet is class 0, which the queue sends without asking for
    // admission.
    if (m_classes.empty()) return 0;
    const auto found = m_snacClasses.find(SnacId{family, subtype}.key());
    return found == m_snacClasses.end() ? 0 : found->second;
}

std::uint16_t RateLimiter::classOfPacket(std::span<const std::uint8_t> packet) const {
    // Only the family and subtype behind the FLAP header are needed, not the whole SNAC header.
    ByteReader reader(packet);
    if (!reader.skip(kFlapHeaderSize)) return 0;
    const auto family = reader.readU16();
    const auto subtype = reader.readU16();
    // Failures are sticky: a missing family leaves no subtype either.
    if (!subtype) return 0;
    return classOfSnac(*family, *subtype);
}

void RateLimiter::setSpeedMode(SpeedMode mode) { m_speedMode.store(mode); }

SpeedMode RateLimiter::speedMode() const { return m_speedMode.load(); }

void RateLimiter::resetProjection(std::uint16_t classId) {
    std::lock_guard lock(m_classLock);
    if (RateClass* found = findClass(classId)) {
        found->projectedLevel = found->announced.currentLevel;
        found->projectedTick = found->lastCommitTick;
    }
}

std::uint16_t RateLimiter::sendAllowance(std::uint16_t classId) {
    // Slow speed leaves the pace to the sender timer alone.
    if (m_settings.read([](const Settings& s) { return s.chatSpeedSlow; })) return kUnrestricted;
    std::lock_guard lock(m_classLock);
    RateClass* found = findClass(classId);
    if (!found) return kUnrestricted;
    // The projection runs from projectedTick to now with elapsed time only on the first step. The
    // result records the level after that first packet together with tick now, so a follower in
    // the same burst starts from it at elapsed 0.
    const Admission admission = projectAdmission(*found, admissionThreshold(found->announced, speedMode()),
                                                 m_clock.tickMs(), multiplierFor(classId));
    // Unchanged for a level or window of 0, which leaves the projection where resetProjection put
    // it.
    if (admission.projectionChanged) {
        found->projectedLevel = admission.projectedLevel;
        found->projectedTick = admission.projectedTick;
    }
    return admission.count;
}

void RateLimiter::commitSentClasses(std::span<const std::uint16_t> classes) {
    if (classes.empty()) return;
    std::lock_guard lock(m_classLock);
    const RateClass* first = findClass(classes.front());
    // A burst led by an unrestricted packet commits nothing, even for the classes behind it.
    if (!first || first->announced.currentLevel == 0) return;
    // Every packet of the burst is committed at this one tick, so only the first packet of each
    // class adds real elapsed time.
    const std::uint32_t now = m_clock.tickMs();
    for (const std::uint16_t classId : classes) {
        RateClass* rateClass = findClass(classId);
        if (!rateClass) continue;
        // A second packet of the same class starts from the level the first one just stored,
        // at elapsed 0, since its commit tick is now.
        rateClass->announced.currentLevel =
            nextLevel(rateClass->announced, rateClass->announced.currentLevel,
                      tickDiff(now, rateClass->lastCommitTick), multiplierFor(classId));
        rateClass->lastCommitTick = now;
    }
}

void RateLimiter::enableClass3Boost() { m_class3Boost.store(true); }

void RateLimiter::clearClass3Boost() { m_class3Boost.store(false); }

bool RateLimiter::class3Boost() const { return m_class3Boost.load(); }

RateClass* RateLimiter::findClass(std::uint16_t classId) { return findIn(m_classes, classId); }

const RateClass* RateLimiter::findClass(std::uint16_t classId) const { return findIn(m_classes, classId); }

std::uint32_t RateLimiter::multiplierFor(std::uint16_t classId) const {
    // Class 3 with the boost on counts elapsed time four times over; every other class, and class
    // 3 after clearClass3Boost, uses 1.
    return classId == kBoostedClassId && class3Boost() ? kClass3BoostFactor : 1;
}

} // namespace velmora
