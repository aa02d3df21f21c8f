// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/roster/roster_item.h"
#include "oscar/wire/byte_reader.h"

#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

class ContactList;
class RosterHolder;
struct Settings;

/// Reads one item of a server list reply from the front of `reader`: uint16 name length,
/// name, group id, item id, type, uint16 TLV-block length, TLV block. Name and alias (the first
/// non-empty TLV 0x0131 of a contact, permit or deny entry) are turned into Windows-1251.
/// When `fillLocalListFromServer` is on, such an entry that carries TLVs also goes into
/// `contacts`: under its alias (numbered or renamed on a clash as `renameExistingContacts`
/// says), or, without an alias and while its UIN is unknown, as "NoName" and a number.
/// Nothing, and `reader` failed, when the item does not fit whole in what is left.
[[nodiscard]] std::optional<RosterItem> parseRosterItem(ByteReader& reader, ContactList& contacts,
                                                        const Settings& settings);

/// Handles the items of a server list reply (SNAC 13,06): each of the `count` items is read
/// with `parseRosterItem` and inserted into the session's list; then the contact list is
/// written to its file. Reading stops at the first item that does not fit in `items`, so a
/// count larger than the data costs nothing. Ignored when the session has no list.
void parseRosterReply(std::uint16_t count, std::span<const std::uint8_t> items, RosterHolder& roster,
                      ContactList& contacts, const Settings& settings);

} // namespace velmora
