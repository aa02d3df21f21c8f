// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/snac.h"

#include <cstdint>

namespace velmora {

// Every SNAC the program sends or acts on, grouped by family, with the hex pair in the name.
// "->" sent by the program, "<-" received from the server.

// Families named in the sign-on exchange (family list 01,17 and client ready 01,02) and in
// the dispatch rules.
inline constexpr std::uint16_t kSnacFamily_01_Service = 0x0001;
inline constexpr std::uint16_t kSnacFamily_02_Location = 0x0002;
inline constexpr std::uint16_t kSnacFamily_03_Buddy = 0x0003;
inline constexpr std::uint16_t kSnacFamily_04_Icbm = 0x0004;
inline constexpr std::uint16_t kSnacFamily_06_Invitation = 0x0006;
inline constexpr std::uint16_t kSnacFamily_09_Privacy = 0x0009;
inline constexpr std::uint16_t kSnacFamily_0A_UserLookup = 0x000A;
inline constexpr std::uint16_t kSnacFamily_13_ServerList = 0x0013;
inline constexpr std::uint16_t kSnacFamily_15_IcqExtensions = 0x0015;

// Family 01: service.
inline constexpr SnacId kSnac_01_01_Error{0x0001, 0x0001};           ///< <- error code
inline constexpr SnacId kSnac_01_02_ClientReady{0x0001, 0x0002};     ///< -> families and versions
inline constexpr SnacId kSnac_01_03_ServerFamilies{0x0001, 0x0003};  ///< <- families the server offers
inline constexpr SnacId kSnac_01_06_RateInfoRequest{0x0001, 0x0006}; ///< -> empty
inline constexpr SnacId kSnac_01_07_RateInfo{0x0001, 0x0007};        ///< <- rate classes and groups
inline constexpr SnacId kSnac_01_0A_RateChange{0x0001, 0x000A};      ///< <- code and class record
inline constexpr SnacId kSnac_01_0B_PauseWarning{0x0001, 0x000B};    ///< <- server will disconnect soon
inline constexpr SnacId kSnac_01_17_FamilyVersions{0x0001, 0x0017};  ///< -> families the client uses
inline constexpr SnacId kSnac_01_1E_SetStatus{0x0001, 0x001E};       ///< -> TLV 6 status

// Family 02: location, used only as the keep-alive probe and its answer.
inline constexpr SnacId kSnac_02_02_KeepAliveProbe{0x0002, 0x0002};  ///< -> empty
inline constexpr SnacId kSnac_02_03_KeepAliveAnswer{0x0002, 0x0003}; ///< <- any body

// Family 03: presence of contacts.
inline constexpr SnacId kSnac_03_0B_ContactArrived{0x0003, 0x000B};  ///< <- screen name at 10
inline constexpr SnacId kSnac_03_0C_ContactDeparted{0x0003, 0x000C}; ///< <- screen name at 10

// Family 04: instant messages (ICBM).
inline constexpr SnacId kSnac_04_01_MessageError{0x0004, 0x0001};    ///< <- error code
inline constexpr SnacId kSnac_04_06_SendMessage{0x0004, 0x0006};     ///< -> cookie, channel, recipient, TLV 2
inline constexpr SnacId kSnac_04_07_IncomingMessage{0x0004, 0x0007}; ///< <- cookie, channel, sender, TLVs
inline constexpr SnacId kSnac_04_0A_MissedMessages{0x0004, 0x000A};  ///< <- missed message records

// Family 13: server-side contact list.
inline constexpr SnacId kSnac_13_01_ListError{0x0013, 0x0001};            ///< <- error code
inline constexpr SnacId kSnac_13_04_RequestList{0x0013, 0x0004};          ///< -> empty
inline constexpr SnacId kSnac_13_06_ServerList{0x0013, 0x0006};           ///< <- list items
inline constexpr SnacId kSnac_13_07_ActivateList{0x0013, 0x0007};         ///< -> six zero bytes
inline constexpr SnacId kSnac_13_08_AddItem{0x0013, 0x0008};              ///< -> item record
inline constexpr SnacId kSnac_13_09_UpdateItem{0x0013, 0x0009};           ///< -> group record
inline constexpr SnacId kSnac_13_0E_EditAck{0x0013, 0x000E};              ///< <- result code
inline constexpr SnacId kSnac_13_11_BeginEdit{0x0013, 0x0011};            ///< -> empty
inline constexpr SnacId kSnac_13_12_EndEdit{0x0013, 0x0012};              ///< -> empty
inline constexpr SnacId kSnac_13_19_AuthorizationRequest{0x0013, 0x0019}; ///< <- screen name at 10
inline constexpr SnacId kSnac_13_1A_AuthorizationReply{0x0013, 0x001A};   ///< -> screen name, granted

} // namespace velmora
