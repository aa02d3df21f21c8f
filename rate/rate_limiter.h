// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"
#include "rate/rate_class.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

class Clock;
class SettingsStore;

/// The server's rate classes, the SNAC-to-class map and the local replay of every class's
/// moving average. The dispatcher announces classes and mappings; the sender asks before
/// each packet whether it may go and commits the levels of what it sent.
///
/// Lock order: the sender calls `resetProjection` and `sendAllowance` while it holds the
/// queue lock; the class lock taken here is held only for in-memory work and nothing that
/// holds it waits for anything else.
class RateLimiter {
  public:
    RateLimiter(const Clock& clock, const SettingsStore& settings);

    /// Adds a class, or overwrites the announced values of a known one while keeping its
    /// local ticks and projection. A record with class id 0 is ignored: 0 names no class.
    void setRateClass(const RateClassRecord& record);
    /// The announced values of a class; nothing when the class is unknown.
    [[nodiscard]] std::optional<RateClassRecord> getRateClass(std::uint16_t classId) const;
    /// The class with its local replay state; nothing when the class is unknown.
    [[nodiscard]] std::optional<RateClass> rateClassState(std::uint16_t classId) const;

    /// Puts (family, subtype) into `classId`; a later mapping of the same pair wins.
    void mapSnacToClass(std::uint16_t family, std::uint16_t subtype, std::uint16_t classId);
    /// The class of a SNAC; 0 while no class is known or when the pair is unmapped.
    [[nodiscard]] std::uint16_t classOfSnac(std::uint16_t family, std::uint16_t subtype) const;
    /// The class of a whole FLAP frame from the SNAC family and subtype at bytes 6 to 9;
    /// 0 for a frame too short to hold them.
    [[nodiscard]] std::uint16_t classOfPacket(std::span<const std::uint8_t> packet) const;

    /// Chooses the admission threshold (see `admissionThreshold`).
    void setSpeedMode(SpeedMode mode);
    [[nodiscard]] SpeedMode speedMode() const;

    /// Starts the admission projection of a class from its committed level and tick.
    void resetProjection(std::uint16_t classId);
    /// How many packets of the class could go now; 0 refuses. kUnrestricted at slow chat
    /// speed and for an unknown class. Stores the projection after one packet.
    [[nodiscard]] std::uint16_t sendAllowance(std::uint16_t classId);
    /// Replays the levels of a written burst, given the class of each packet in sending
    /// order. Changes nothing when the first packet's class is unknown, 0 or at level 0.
    void commitSentClasses(std::span<const std::uint16_t> classes);

    /// Turns on the start-up credit for class 3 (elapsed time counts four times). Called
    /// once at start-up, before any connection.
    void enableClass3Boost();
    /// Ends the start-up credit for good; called on the server's first slow-down notice.
    void clearClass3Boost();
    [[nodiscard]] bool class3Boost() const;

  private:
    [[nodiscard]] RateClass* findClass(std::uint16_t classId);
    [[nodiscard]] const RateClass* findClass(std::uint16_t classId) const;
    [[nodiscard]] std::uint32_t multiplierFor(std::uint16_t classId) const;

    const Clock& m_clock;
    const SettingsStore& m_settings;
    /// Guards the class table and the map.
    mutable BinaryLock m_classLock;
    /// Class ids are unique: announcing a known id updates it in place.
    std::vector<RateClass> m_classes;
    /// Key `SnacId::key`. Replacing the class of a known pair answers exactly as
    /// a newer entry hiding the older one would, without growing on every login.
    std::map<std::uint32_t, std::uint16_t> m_snacClasses;
    std::atomic<SpeedMode> m_speedMode{SpeedMode::Medium};
    std::atomic<bool> m_class3Boost{false};
};

} // namespace velmora
