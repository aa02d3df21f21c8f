// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Item types of the server-side list. Other values are kept as they come.
inline constexpr std::uint16_t kRosterTypeContact = 0;
inline constexpr std::uint16_t kRosterTypeGroup = 1;
inline constexpr std::uint16_t kRosterTypePermit = 2;
inline constexpr std::uint16_t kRosterTypeDeny = 3;

// TLVs inside an item record.
inline constexpr std::uint16_t kRosterTlvGroupMembers =
    0x00C8; ///< a group's item ids (or the master group's group ids), uint16 each
inline constexpr std::uint16_t kRosterTlvAlias = 0x0131; ///< the contact's nickname on the server

/// One item of the server-side contact list. Texts are Windows-1251 bytes.
struct RosterItem {
    std::uint16_t groupId = 0; ///< 0 for the master group
    std::uint16_t itemId = 0;  ///< 0 for a group record
    std::uint16_t type = kRosterTypeContact;
    std::string name;  ///< a UIN for contacts, permit and deny entries; the name of a group
    std::string alias; ///< the contact's nickname on the server; empty when it has none
    /// For a group its items, for the master group the groups, in arrival order.
    std::vector<RosterItem> children;

    /// The root of the list: group id 0, item id 0, type group.
    [[nodiscard]] bool isMasterGroup() const {
        return type == kRosterTypeGroup && groupId == 0 && itemId == 0;
    }
    /// A group record other than the master group.
    [[nodiscard]] bool isGroup() const { return type == kRosterTypeGroup && itemId == 0 && groupId != 0; }
    /// An entry named by a UIN: a contact, or a permit or deny entry.
    [[nodiscard]] bool isUinEntry() const {
        return type == kRosterTypeContact || type == kRosterTypePermit || type == kRosterTypeDeny;
    }
};

} // namespace velmora
