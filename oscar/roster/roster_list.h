// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/roster/roster_item.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ContactList;

/// What `findOrCreateGroup` and `addBuddyItem` did.
struct RosterAddResult {
    bool created = false; ///< false: an item of that name was there already
    std::uint16_t id = 0; ///< the group id of the group, or the item id of the contact
};

/// The server-side contact list of one session: the master group, its groups, their items,
/// and the orphans whose parent has not arrived (yet). Pointers it returns stay valid until
/// the next change of the list. Not thread-safe: RosterHolder guards it.
class RosterList {
  public:
    /// The id counter of a new list; the first id handed out is above it.
    static constexpr std::uint16_t kInitialIdCounter = 100;

    /// Places an item: the master group (a second one only renames the first), a group under
    /// the master group, any other item under the first group with its group id. An item whose
    /// parent is missing joins the orphans, and is adopted as soon as the parent arrives.
    void insertItem(RosterItem item);

    [[nodiscard]] const RosterItem* masterGroup() const { return m_masterGroup ? &*m_masterGroup : nullptr; }
    [[nodiscard]] const std::vector<RosterItem>& orphans() const { return m_orphans; }
    /// The last id considered by `nextFreeId`.
    [[nodiscard]] std::uint16_t idCounter() const { return m_idCounter; }

    /// The first item with that item id among the items of every group, then the orphans.
    [[nodiscard]] const RosterItem* findItemById(std::uint16_t itemId) const;
    /// The first item with exactly that name, in the order of `findItemById`.
    [[nodiscard]] const RosterItem* findItemByName(std::string_view name) const;
    /// The master group for 0, otherwise the first group with that group id, placed groups
    /// before orphaned ones.
    [[nodiscard]] const RosterItem* findGroupById(std::uint16_t groupId) const;
    /// The master group if its name matches, otherwise the first group with exactly that
    /// name, placed groups before orphaned ones.
    [[nodiscard]] const RosterItem* findGroupByName(std::string_view name) const;

    /// Advances the id counter to the next id that no item uses as item or group id and that
    /// was not handed out before, and reserves it. Nothing when all 65535 are taken.
    [[nodiscard]] std::optional<std::uint16_t> nextFreeId();
    /// For 0, the group ids of the master group's groups; for a group, the item ids of its
    /// contact, permit and deny entries; in list order. Empty for an unknown group.
    [[nodiscard]] std::vector<std::uint16_t> groupMemberIds(std::uint16_t groupId) const;

    /// The group named `name`, created under a fresh id when there is none. Nothing when no
    /// id is free.
    [[nodiscard]] std::optional<RosterAddResult> findOrCreateGroup(const std::string& name);
    /// The contact item named `uin`, created in group `groupId` when there is none. A new
    /// item takes the first free id whose alias, `aliasPrefix` followed by the id in decimal,
    /// is no nick of `contacts`. Nothing when no such id is free.
    [[nodiscard]] std::optional<RosterAddResult> addBuddyItem(std::uint16_t groupId, const std::string& uin,
                                                              std::string_view aliasPrefix,
                                                              const ContactList& contacts);

  private:
    [[nodiscard]] RosterItem* placedGroup(std::uint16_t groupId);
    [[nodiscard]] const RosterItem* placedGroup(std::uint16_t groupId) const;
    [[nodiscard]] const RosterItem* orphanGroup(std::uint16_t groupId) const;
    /// Moves the orphans that `belongs` accepts, in order, to the end of `parent`'s children.
    template <typename Pred> void adoptOrphans(RosterItem& parent, Pred belongs);
    void adoptOrphansOfGroup(RosterItem& group);
    /// Visits the items of every group, then the orphans, until `fn` returns true.
    template <typename Fn> [[nodiscard]] const RosterItem* findItem(Fn matches) const;

    std::optional<RosterItem> m_masterGroup;
    std::vector<RosterItem> m_orphans;
    std::uint16_t m_idCounter = kInitialIdCounter;
    /// Every id seen as an item or group id, and every id handed out: a new id must match none.
    std::bitset<0x10000> m_usedIds;
};

} // namespace velmora
