// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/byte_reader.h"
#include "tools/link/payload_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// One stored item of a server-side contact list, as the 13,06 reply and the 13,08/13,09 edits
/// carry it.
struct ServerListItem {
    std::string name; ///< a UIN for contacts, the group name for groups
    std::uint16_t groupId = 0;
    std::uint16_t itemId = 0;
    std::uint16_t type = 0;         ///< 0 contact, 1 group, others kept as they come
    std::vector<std::uint8_t> tlvs; ///< the item's TLV block as it comes

    bool operator==(const ServerListItem&) const = default;
};

inline constexpr std::uint16_t kListItemContact = 0;
inline constexpr std::uint16_t kListItemGroup = 1;
/// TLV holding a contact's nickname.
inline constexpr std::uint16_t kListTlvAlias = 0x0131;
/// TLV holding the ids of a group's members (or, for the master group, its groups).
inline constexpr std::uint16_t kListTlvMemberIds = 0x00C8;

/// Result of one item edit, as the 13,0E acknowledgement reports it.
enum class ListEditResult : std::uint16_t {
    Ok = 0,
    NotFound = 2,       ///< an update names an item that is not stored
    AlreadyExists = 3,  ///< an add names group and item ids already in use
    Invalid = 0x0A,     ///< the edit's data could not be read
    LimitReached = 0x0C ///< the list would no longer fit in one reply frame
};

/// A stored server-side contact list: a master group (group id 0, item id 0) and whatever the
/// account file and the client's edits add. Its 13,06 reply always fits in one frame.
class ServerList {
  public:
    /// Largest reply body (13,06 data) the list may grow to, below the 65535 bytes of a frame.
    static constexpr std::size_t kMaxReplySize = 60'000;

    ServerList();

    /// Stores a new item; its group and item ids must not be in use.
    [[nodiscard]] ListEditResult add(ServerListItem item);
    /// Replaces the stored item with the same group and item ids.
    [[nodiscard]] ListEditResult update(ServerListItem item);
    /// Puts a contact into the group named `groupName` (created when missing), with an alias
    /// when `alias` is not empty, and updates the member ids of the group and the master group.
    [[nodiscard]] ListEditResult addContact(std::string_view groupName, std::string_view uin,
                                            std::string_view alias);

    [[nodiscard]] const std::vector<ServerListItem>& items() const { return m_items; }
    /// The 13,06 data: version 0, item count, the items, a last-change time of 0.
    void writeReply(PayloadWriter& out) const;

  private:
    [[nodiscard]] ServerListItem* find(std::uint16_t groupId, std::uint16_t itemId);
    [[nodiscard]] bool fits(std::size_t extraBytes) const;
    [[nodiscard]] std::uint16_t unusedId(bool groupIds) const;
    void refreshMemberIds(std::uint16_t groupId);

    std::vector<ServerListItem> m_items;
};

/// Reads the items that fill `items` to its end (the data of 13,08 and 13,09). Nothing when an
/// item or its TLV block runs past the end.
[[nodiscard]] std::optional<std::vector<ServerListItem>> readListItems(ByteReader items);
/// Writes one item: name length, name, group id, item id, type, TLV block length, TLV block.
void writeListItem(PayloadWriter& out, const ServerListItem& item);

} // namespace velmora
