// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/snac.h"
#include "rate/rate_class.h"
#include "tools/oscar_server/classic_rate_table.h"
#include "tools/oscar_server/rate_notice.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace velmora {

/// What happens to one packet a client sent.
enum class RateAction {
    Pass,       ///< handled as usual
    Drop,       ///< the level is below limit: the packet is thrown away
    Disconnect, ///< the level is below disconnect: the connection is closed
};

/// The decision on one packet and the notifications it causes.
struct RateVerdict {
    RateAction action = RateAction::Pass;
    std::vector<RateNotice> notices;
};

/// Where a class stands, for the notifications: a notice goes out when this changes.
enum class RateState : std::uint8_t { Clear = 0, Alert = 1, Limited = 2 };

/// The server's side of the rate classes for one connection: every packet moves its class's
/// moving average with the same arithmetic the client replays (`nextLevel`, without the
/// client's class-3 boost), and the new level decides. Every packet counts, dropped ones too,
/// so a client that keeps flooding ends below disconnect.
///
/// Notices: entering the alert band from clear gives a plain warning (2) and one prefixed
/// warning; entering it from limited gives a plain warning; falling below limit gives a plain
/// limited (3); climbing back to clear gives a plain clear (4). Notices carry the new level.
class RateEnforcer {
  public:
    /// Every class starts at its announced level at tick `now`.
    RateEnforcer(const RateTable& table, std::uint32_t now);

    /// Counts a packet of `snac` sent at `now`. A SNAC in no group passes uncounted.
    [[nodiscard]] RateVerdict admit(SnacId snac, std::uint32_t now);
    /// A class's record with its current level, for a notification sent on demand.
    [[nodiscard]] std::optional<RateClassRecord> snapshot(std::uint16_t classId, std::uint32_t now) const;
    [[nodiscard]] std::optional<std::uint16_t> classOf(SnacId snac) const;

  private:
    struct Tracked {
        RateClassRecord announced;
        std::uint32_t level = 0;
        std::uint32_t lastTick = 0;
        RateState state = RateState::Clear;
    };

    [[nodiscard]] static RateClassRecord recordOf(const Tracked& tracked, std::uint32_t now);

    std::vector<Tracked> m_classes;
    std::map<std::uint32_t, std::size_t> m_classIndexOfSnac; ///< SnacId::key() -> index into m_classes
};

} // namespace velmora
