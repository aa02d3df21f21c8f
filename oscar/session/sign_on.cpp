// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/sign_on.h"

#include "oscar/packet_builder.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/request_ids.h"
#include "oscar/wire/snac_ids.h"

#include <array>
#include <initializer_list>

namespace velmora {

namespace {

/// The family/version words 01,17 announces for each server family the program uses.
struct FamilyVersions {
    std::uint16_t family;
    // Read as family, version pairs; familyVersionWords copies them into 01,17 in this order.
    std::initializer_list<std::uint16_t> words;
};
// Only these five families contribute words. A server family absent here adds nothing.
const std::array<FamilyVersions, 5> kFamilyVersions{{
    {kSnacFamily_01_Service, {1, 1, 1, 3, 1, 7, 1, 11, 1, 15, 1, 24}},
    {kSnacFamily_03_Buddy, {3, 1, 3, 3, 3, 11, 3, 12}},
    {kSnacFamily_04_Icbm, {4, 1, 4, 7, 4, 10}},
    {kSnacFamily_13_ServerList, {19, 1, 19, 6, 19, 14, 19, 25}},
    {kSnacFamily_15_IcqExtensions, {21, 1, 21, 3}},
}};

/// 01,02 client ready: family and version; every entry names the same tool.
struct ClientReadyEntry {
    std::uint16_t family;
    std::uint16_t version;
};
// Eight entries of four uint16 each give 64 bytes of 01,02 data, written in this order.
constexpr std::array<ClientReadyEntry, 8> kClientReady{{
    {kSnacFamily_01_Service, 3},
    {kSnacFamily_02_Location, 1},
    {kSnacFamily_03_Buddy, 1},
    {kSnacFamily_15_IcqExtensions, 1},
    {kSnacFamily_04_Icbm, 1},
    {kSnacFamily_06_Invitation, 1},
    {kSnacFamily_09_Privacy, 1},
    {kSnacFamily_0A_UserLookup, 3},
}};
constexpr std::uint16_t kToolId = 0x0110;
constexpr std::uint16_t kToolVersion = 0x028A;

constexpr std::uint16_t kTlvStatus = 0x0006;
/// Online, with the "direct connections need authorization" flag the program always set.
constexpr std::uint32_t kStatusOnline = 0x10000020;

} // namespace

std::vector<std::uint16_t> familyVersionWords(std::span<const std::uint8_t> serverFamilies) {
    std::vector<std::uint16_t> words;
    ByteReader reader(serverFamilies);
    // The loop ends at the first failed read, which drops an odd last byte. A family the server
    // lists twice adds its words twice, since nothing filters repeats.
    while (const auto family = reader.readU16()) {
        for (const FamilyVersions& known : kFamilyVersions) {
            // Example: a server list naming the service and ICBM families gives twelve words plus
            // six, 18 in all, in the server's order.
            if (known.family == *family) words.insert(words.end(), known.words.begin(), known.words.end());
        }
    }
    return words;
}

void sendFamilyVersions(PacketBuilder& builder, Connection* connection,
                        std::span<const std::uint8_t> serverFamilies) {
    // The words are gathered before sendSnac, so the builder callback only writes them.
    const std::vector<std::uint16_t> words = familyVersionWords(serverFamilies);
    // A list of absurd length overflows the packet, which is then refused, not cut.
    sendSnac(builder, connection, kSnac_01_17_FamilyVersions, kRequestIdDefault, [&](OutgoingPacket& packet) {
        for (const std::uint16_t word : words)
            packet.putU16(word);
    });
}

void sendSignOnRequests(PacketBuilder& builder, Connection* connection) {
    // Two separate packets, both without data, in this order.
    sendSnac(builder, connection, kSnac_01_06_RateInfoRequest, kRequestIdDefault);
    sendSnac(builder, connection, kSnac_13_04_RequestList, kRequestIdDefault);
}

void sendSignOnCompletion(PacketBuilder& builder, Connection* connection) {
    // The data is six zero bytes: a uint32 and then a uint16.
    sendSnac(builder, connection, kSnac_13_07_ActivateList, kRequestIdDefault, [](OutgoingPacket& packet) {
        packet.putU32(0);
        packet.putU16(0);
    });
    sendSnac(builder, connection, kSnac_01_1E_SetStatus, kRequestIdDefault,
             [](OutgoingPacket& packet) { packet.putTlvU32(kTlvStatus, kStatusOnline); });
    // Client ready is the last of the three packets, after the list activation and the status.
    sendSnac(builder, connection, kSnac_01_02_ClientReady, kRequestIdDefault, [](OutgoingPacket& packet) {
        // Each entry writes its own family and version, then the shared tool id and tool version.
        for (const ClientReadyEntry& entry : kClientReady) {
            packet.putU16(entry.family);
            packet.putU16(entry.version);
            packet.putU16(kToolId);
            packet.putU16(kToolVersion);
        }
    });
}

} // namespace velmora
