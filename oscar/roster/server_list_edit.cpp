// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/roster/server_list_edit.h"

#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/packet_builder.h"
#include "oscar/roster/roster_holder.h"
#include "oscar/wire/request_ids.h"
#include "oscar/wire/snac_ids.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

constexpr std::string_view kServerAliasPrefix = "USER";
constexpr std::uint16_t kNoTlvs = 0;
constexpr std::uint16_t kTlvHeaderSize = 4;

// What the list decided, taken out of the roster lock so that no packet is built under it.
struct EditPlan {
    RosterAddResult group;
    RosterAddResult item;
    std::vector<std::uint16_t> memberIds; ///< of the group, after the new item joined it
};

// The fixed part of an item record; `tlvLength` bytes of TLVs follow it.
void putItemRecord(OutgoingPacket& packet, std::string_view name, std::uint16_t groupId, std::uint16_t itemId,
                   std::uint16_t type, std::uint16_t tlvLength) {
    packet.putU16(static_cast<std::uint16_t>(name.size()));
    packet.putBytes(name);
    packet.putU16(groupId);
    packet.putU16(itemId);
    packet.putU16(type);
    packet.putU16(tlvLength);
}

} // namespace

void addContactToServerList(const std::string& uin, Connection* connection, const Settings& settings,
                            RosterHolder& roster, ContactList& contacts, PacketBuilder& packets) {
    if (!settings.addNewContactsToServer || contacts.containsUin(uin)) return;
    const std::string& folder = settings.contactFolderName;

    std::optional<EditPlan> plan;
    // Between sessions there is no list, and so nothing to edit.
    static_cast<void>(roster.withList([&](RosterList& list) {
        const auto group = list.findOrCreateGroup(folder);
        if (!group) return;
        const auto item = list.addBuddyItem(group->id, uin, kServerAliasPrefix, contacts);
        plan = EditPlan{*group, item.value_or(RosterAddResult{}), list.groupMemberIds(group->id)};
    }));
    if (!plan || (!plan->group.created && !plan->item.created)) return;

    // A packet that cannot be sent is skipped; the edit goes on without it.
    sendSnac(packets, connection, kSnac_13_11_BeginEdit, kRequestId_13_11_BeginEdit);
    if (plan->group.created) {
        sendSnac(packets, connection, kSnac_13_08_AddItem, kRequestId_13_08_AddGroup,
                 [&](OutgoingPacket& packet) {
                     putItemRecord(packet, folder, plan->group.id, 0, kRosterTypeGroup, kNoTlvs);
                 });
    }
    if (plan->item.created) {
        const std::string alias = std::string(kServerAliasPrefix) + std::to_string(plan->item.id);
        sendSnac(packets, connection, kSnac_13_08_AddItem, plan->item.id, [&](OutgoingPacket& packet) {
            putItemRecord(packet, uin, plan->group.id, plan->item.id, kRosterTypeContact,
                          static_cast<std::uint16_t>(alias.size() + kTlvHeaderSize));
            packet.putTlvBytes(kRosterTlvAlias, alias);
        });
        static_cast<void>(contacts.add(uin, alias));
        const auto& ids = plan->memberIds;
        if (!ids.empty()) {
            sendSnac(packets, connection, kSnac_13_09_UpdateItem, kRequestId_13_09_UpdateGroup,
                     [&](OutgoingPacket& packet) {
                         // Ids too many for the length field would also overflow the packet,
                         // which is then dropped.
                         const auto idBytes = static_cast<std::uint16_t>(2 * ids.size());
                         putItemRecord(packet, folder, plan->group.id, 0, kRosterTypeGroup,
                                       static_cast<std::uint16_t>(idBytes + kTlvHeaderSize));
                         packet.putU16(kRosterTlvGroupMembers);
                         packet.putU16(idBytes);
                         for (const std::uint16_t id : ids)
                             packet.putU16(id);
                     });
        }
    }
    sendSnac(packets, connection, kSnac_13_12_EndEdit, kRequestId_13_12_EndEdit);
}

} // namespace velmora
