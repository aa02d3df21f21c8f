// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/roster/roster_list.h"

#include "contacts/contact_list.h"

#include <algorithm>
#include <utility>

namespace velmora {

void RosterList::insertItem(RosterItem item) {
    m_usedIds.set(item.itemId);
    // A contact's group id is taken even while its group record is missing, so that a new
    // group never takes over a server group that has not arrived.
    m_usedIds.set(item.groupId);

    if (item.isMasterGroup()) {
        if (m_masterGroup) {
            m_masterGroup->name = std::move(item.name);
            return;
        }
        m_masterGroup = std::move(item);
        adoptOrphans(*m_masterGroup, [](const RosterItem& orphan) { return orphan.isGroup(); });
        for (RosterItem& group : m_masterGroup->children)
            adoptOrphansOfGroup(group);
        return;
    }
    if (item.isGroup()) {
        if (!m_masterGroup) {
            m_orphans.push_back(std::move(item));
            return;
        }
        m_masterGroup->children.push_back(std::move(item));
        adoptOrphansOfGroup(m_masterGroup->children.back());
        return;
    }
    if (RosterItem* group = placedGroup(item.groupId)) {
        group->children.push_back(std::move(item));
        return;
    }
    // Adoption happens when a parent arrives, so no orphan ever has a parent in the list and
    // a new orphan cannot make another one adoptable.
    m_orphans.push_back(std::move(item));
}

template <typename Pred> void RosterList::adoptOrphans(RosterItem& parent, Pred belongs) {
    // Most insertions adopt nothing; checking first keeps a long orphan list from being copied.
    if (std::none_of(m_orphans.begin(), m_orphans.end(), belongs)) return;
    std::vector<RosterItem> remaining;
    for (RosterItem& orphan : m_orphans) {
        if (belongs(orphan))
            parent.children.push_back(std::move(orphan));
        else
            remaining.push_back(std::move(orphan));
    }
    m_orphans = std::move(remaining);
}

void RosterList::adoptOrphansOfGroup(RosterItem& group) {
    // Only the first group of an id takes items; a later duplicate finds no orphans of it.
    if (placedGroup(group.groupId) != &group) return;
    adoptOrphans(group, [&group](const RosterItem& orphan) {
        return !orphan.isGroup() && orphan.groupId == group.groupId;
    });
}

RosterItem* RosterList::placedGroup(std::uint16_t groupId) {
    return const_cast<RosterItem*>(std::as_const(*this).placedGroup(groupId));
}

const RosterItem* RosterList::placedGroup(std::uint16_t groupId) const {
    if (!m_masterGroup) return nullptr;
    const auto& groups = m_masterGroup->children;
    const auto it = std::find_if(groups.begin(), groups.end(), [groupId](const RosterItem& group) {
        return group.type == kRosterTypeGroup && group.groupId == groupId;
    });
    return it == groups.end() ? nullptr : &*it;
}

const RosterItem* RosterList::orphanGroup(std::uint16_t groupId) const {
    const auto it = std::find_if(m_orphans.begin(), m_orphans.end(), [groupId](const RosterItem& orphan) {
        return orphan.isGroup() && orphan.groupId == groupId;
    });
    return it == m_orphans.end() ? nullptr : &*it;
}

template <typename Fn> const RosterItem* RosterList::findItem(Fn matches) const {
    if (m_masterGroup) {
        for (const RosterItem& group : m_masterGroup->children)
            for (const RosterItem& item : group.children)
                if (matches(item)) return &item;
    }
    for (const RosterItem& orphan : m_orphans)
        if (matches(orphan)) return &orphan;
    return nullptr;
}

const RosterItem* RosterList::findItemById(std::uint16_t itemId) const {
    return findItem([itemId](const RosterItem& item) { return item.itemId == itemId; });
}

const RosterItem* RosterList::findItemByName(std::string_view name) const {
    return findItem([name](const RosterItem& item) { return item.name == name; });
}

const RosterItem* RosterList::findGroupById(std::uint16_t groupId) const {
    if (groupId == 0) return masterGroup();
    if (const RosterItem* group = placedGroup(groupId)) return group;
    // A session without a master group keeps its groups here; they still count.
    return orphanGroup(groupId);
}

const RosterItem* RosterList::findGroupByName(std::string_view name) const {
    if (m_masterGroup && m_masterGroup->name == name) return &*m_masterGroup;
    const auto named = [name](const RosterItem& item) {
        return item.type == kRosterTypeGroup && item.name == name;
    };
    if (m_masterGroup) {
        const auto& groups = m_masterGroup->children;
        if (const auto it = std::find_if(groups.begin(), groups.end(), named); it != groups.end())
            return &*it;
    }
    // Without a master group the group created for the first new contact stays an orphan; not
    // finding it here would create the same group again for every further contact.
    const auto it = std::find_if(m_orphans.begin(), m_orphans.end(), [&named](const RosterItem& orphan) {
        return orphan.isGroup() && named(orphan);
    });
    return it == m_orphans.end() ? nullptr : &*it;
}

std::optional<std::uint16_t> RosterList::nextFreeId() {
    // Bounded by the number of ids, so a full list ends the search instead of looping.
    for (std::size_t attempt = 0; attempt < m_usedIds.size(); ++attempt) {
        ++m_idCounter;
        // 0 names the master group and every group record, never a new item.
        if (m_idCounter == 0 || m_usedIds.test(m_idCounter)) continue;
        m_usedIds.set(m_idCounter);
        return m_idCounter;
    }
    return std::nullopt;
}

std::vector<std::uint16_t> RosterList::groupMemberIds(std::uint16_t groupId) const {
    std::vector<std::uint16_t> ids;
    if (groupId == 0) {
        if (m_masterGroup)
            for (const RosterItem& group : m_masterGroup->children)
                if (group.type == kRosterTypeGroup) ids.push_back(group.groupId);
        return ids;
    }
    if (const RosterItem* group = placedGroup(groupId)) {
        for (const RosterItem& item : group->children)
            if (item.isUinEntry()) ids.push_back(item.itemId);
        return ids;
    }
    // An orphaned group's items are orphans too.
    if (orphanGroup(groupId)) {
        for (const RosterItem& orphan : m_orphans)
            if (orphan.isUinEntry() && orphan.groupId == groupId) ids.push_back(orphan.itemId);
    }
    return ids;
}

std::optional<RosterAddResult> RosterList::findOrCreateGroup(const std::string& name) {
    if (const RosterItem* group = findGroupByName(name)) return RosterAddResult{false, group->groupId};
    const auto id = nextFreeId();
    if (!id) return std::nullopt;
    insertItem(RosterItem{*id, 0, kRosterTypeGroup, name, {}, {}});
    return RosterAddResult{true, *id};
}

std::optional<RosterAddResult> RosterList::addBuddyItem(std::uint16_t groupId, const std::string& uin,
                                                        std::string_view aliasPrefix,
                                                        const ContactList& contacts) {
    if (const RosterItem* item = findItemByName(uin)) return RosterAddResult{false, item->itemId};
    // Each failed try uses up its id; nextFreeId ends the loop once the ids are exhausted.
    while (const auto id = nextFreeId()) {
        std::string alias = std::string(aliasPrefix) + std::to_string(*id);
        if (contacts.containsNick(alias)) continue;
        insertItem(RosterItem{groupId, *id, kRosterTypeContact, uin, std::move(alias), {}});
        return RosterAddResult{true, *id};
    }
    return std::nullopt;
}

} // namespace velmora
