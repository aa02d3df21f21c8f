// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/server_list.h"

#include <algorithm>

namespace velmora {
namespace {

/// Version byte, item count and the closing last-change time around the items of a reply.
constexpr std::size_t kReplyFrameBytes = 1 + 2 + 4;

// Bytes one item adds to the reply, matching writeListItem: a 2-byte name length, the name, four
// 2-byte fields (group id, item id, type, TLV length) and the TLV block. A contact "12345" with no
// TLVs takes 2 + 5 + 8 = 15 bytes.
std::size_t encodedSize(const ServerListItem& item) { return 2 + item.name.size() + 8 + item.tlvs.size(); }

} // namespace

// Every list starts with the master group at group id 0 and item id 0, with an empty name and no
// TLVs; addContact and refreshMemberIds(0) rely on it being stored.
ServerList::ServerList() { m_items.push_back(ServerListItem{"", 0, 0, kListItemGroup, {}}); }

ListEditResult ServerList::add(ServerListItem item) {
    // Ids are checked before size, so a duplicate reports AlreadyExists even when the list is also
    // full.
    if (find(item.groupId, item.itemId) != nullptr) return ListEditResult::AlreadyExists;
    if (!fits(encodedSize(item))) return ListEditResult::LimitReached;
    m_items.push_back(std::move(item));
    return ListEditResult::Ok;
}

ListEditResult ServerList::update(ServerListItem item) {
    ServerListItem* stored = find(item.groupId, item.itemId);
    if (stored == nullptr) return ListEditResult::NotFound;
    // Only growth is measured against the limit, so an update that keeps or shrinks the item's
    // size always succeeds.
    if (encodedSize(item) > encodedSize(*stored) && !fits(encodedSize(item) - encodedSize(*stored)))
        return ListEditResult::LimitReached;
    *stored = std::move(item);
    return ListEditResult::Ok;
}

ListEditResult ServerList::addContact(std::string_view groupName, std::string_view uin,
                                      std::string_view alias) {
    // Requiring a nonzero group id keeps the master group out of the search, so an empty group
    // name is never matched to it.
    const auto group = std::find_if(m_items.begin(), m_items.end(), [&](const ServerListItem& item) {
        return item.type == kListItemGroup && item.itemId == 0 && item.groupId != 0 && item.name == groupName;
    });
    std::uint16_t groupId = 0;
    if (group != m_items.end()) {
        groupId = group->groupId;
    } else {
        // A new group gets one more than the highest group id in use; with only the master group
        // stored that is 1. The master group's member ids are then rewritten to include it. If the
        // contact add below fails, the new group stays stored.
        groupId = unusedId(true);
        if (const auto result = add({std::string(groupName), groupId, 0, kListItemGroup, {}});
            result != ListEditResult::Ok)
            return result;
        refreshMemberIds(0);
    }
    // The item id is one more than the highest item id across all items, not just this group's.
    ServerListItem contact{std::string(uin), groupId, unusedId(false), kListItemContact, {}};
    if (!alias.empty()) {
        PayloadWriter tlv;
        tlv.putTlvBytes(kListTlvAlias, alias);
        contact.tlvs = tlv.take();
    }
    if (const auto result = add(std::move(contact)); result != ListEditResult::Ok) return result;
    // Rewrites this group's member-id TLV from every non-group item now in it, in stored order.
    refreshMemberIds(groupId);
    return ListEditResult::Ok;
}

void ServerList::writeReply(PayloadWriter& out) const {
    out.putU8(0);
    // The count fits in 16 bits: fits keeps the reply at or below kMaxReplySize, and each item
    // takes at least 10 bytes, so there are at most 6,000 items.
    out.putU16(static_cast<std::uint16_t>(m_items.size()));
    for (const ServerListItem& item : m_items)
        writeListItem(out, item);
    out.putU32(0);
}

ServerListItem* ServerList::find(std::uint16_t groupId, std::uint16_t itemId) {
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ServerListItem& item) {
        return item.groupId == groupId && item.itemId == itemId;
    });
    return it == m_items.end() ? nullptr : &*it;
}

bool ServerList::fits(std::size_t extraBytes) const {
    std::size_t size = kReplyFrameBytes;
    for (const ServerListItem& item : m_items)
        size += encodedSize(item);
    return size + extraBytes <= kMaxReplySize;
}

std::uint16_t ServerList::unusedId(bool groupIds) const {
    // Ids of the account file's items start low; a client's own ids start above 100.
    std::uint16_t highest = 0;
    for (const ServerListItem& item : m_items)
        highest = std::max(highest, groupIds ? item.groupId : item.itemId);
    return static_cast<std::uint16_t>(highest + 1);
}

void ServerList::refreshMemberIds(std::uint16_t groupId) {
    PayloadWriter ids;
    for (const ServerListItem& item : m_items) {
        if (groupId == 0 && item.type == kListItemGroup && item.groupId != 0) ids.putU16(item.groupId);
        if (groupId != 0 && item.type != kListItemGroup && item.groupId == groupId) ids.putU16(item.itemId);
    }
    PayloadWriter tlv;
    tlv.putTlvBytes(kListTlvMemberIds, ids.data());
    find(groupId, 0)->tlvs = tlv.take();
}

std::optional<std::vector<ServerListItem>> readListItems(ByteReader items) {
    std::vector<ServerListItem> result;
    while (!items.atEnd()) {
        const auto nameLength = items.readU16();
        const auto name = nameLength ? items.readBytes(*nameLength) : std::nullopt;
        const auto groupId = items.readU16();
        const auto itemId = items.readU16();
        const auto type = items.readU16();
        const auto tlvLength = items.readU16();
        const auto tlvs = tlvLength ? items.readBytes(*tlvLength) : std::nullopt;
        // Every read returns an optional, and a failed read sticks, so this one check covers all
        // six reads; after it, every value, name and TLV block is present.
        if (items.failed()) return std::nullopt;
        result.push_back({std::string(name->begin(), name->end()), *groupId, *itemId, *type,
                          std::vector<std::uint8_t>(tlvs->begin(), tlvs->end())});
    }
    return result;
}

void writeListItem(PayloadWriter& out, const ServerListItem& item) {
    out.putU16(static_cast<std::uint16_t>(item.name.size()));
    out.putBytes(item.name);
    out.putU16(item.groupId);
    out.putU16(item.itemId);
    out.putU16(item.type);
    out.putU16(static_cast<std::uint16_t>(item.tlvs.size()));
    out.putBytes(item.tlvs);
}

} // namespace velmora
