// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora {

class Connection;
class ContactList;
class PacketBuilder;
class RosterHolder;
struct Settings;

/// Puts a new chat contact on the server-side list, in the group `contactFolderName`, under
/// the alias "USER" and its item id, and into the local contact list under that alias. Acts
/// only while `addNewContactsToServer` is on, the local list does not know `uin` and the
/// session has a list. When a group or an item was created it sends, each packet only if it
/// can be begun: begin edit (13,11); the new group (13,08); the new contact (13,08, request id
/// = item id) and the group's member ids (13,09); end edit (13,12).
void addContactToServerList(const std::string& uin, Connection* connection, const Settings& settings,
                            RosterHolder& roster, ContactList& contacts, PacketBuilder& packets);

} // namespace velmora
