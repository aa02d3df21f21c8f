// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

class Connection;
class PacketBuilder;

// Stage two of the login, on the BOS connection: the packets the program sends in answer to
// the server's families (01,03) and to the first server contact list (13,06). Every packet
// is skipped silently when packetLock stays busy.

/// The body of 01,17: for each family of the server's list (uint16 words, an odd last byte
/// ignored), in the server's order, the family/version pairs the program uses of it;
/// families it does not use add nothing.
[[nodiscard]] std::vector<std::uint16_t> familyVersionWords(std::span<const std::uint8_t> serverFamilies);

/// SNAC 01,17 built from the server's family list (the data of 01,03).
void sendFamilyVersions(PacketBuilder& builder, Connection* connection,
                        std::span<const std::uint8_t> serverFamilies);

/// SNAC 01,06 (rate information request) and SNAC 13,04 (server contact list request), each
/// its own packet, both empty.
void sendSignOnRequests(PacketBuilder& builder, Connection* connection);

/// The three packets that complete the sign-on: 13,07 (activate the list), 01,1E (status)
/// and 01,02 (client ready with eight family entries).
void sendSignOnCompletion(PacketBuilder& builder, Connection* connection);

} // namespace velmora
