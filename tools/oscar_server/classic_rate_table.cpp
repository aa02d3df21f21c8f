// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/classic_rate_table.h"

#include "tools/link/rate_class_wire.h"
#include "tools/link/server_snac_ids.h"

namespace velmora {
namespace {

// The max argument fills two fields, so each class starts at its maximum level, as the header
// promises; the last two fields are always zero.
RateClassRecord level(std::uint16_t id, std::uint32_t window, std::uint32_t clear, std::uint32_t alert,
                      std::uint32_t limit, std::uint32_t disconnect, std::uint32_t max) {
    return RateClassRecord{id, window, clear, alert, limit, disconnect, max, max, 0, 0};
}

} // namespace

RateTable classicRateTable() {
    RateTable table;
    // Each class orders its thresholds as clear, then alert, then limit, then disconnect, from
    // high to low; for example, class 3 (window 20) falls to limit below 4000 and to disconnect
    // below 3000, out of a maximum of 6000.
    table.classes = {
        // id, window, clear, alert, limit, disconnect, max
        level(1, 80, 2500, 2000, 1500, 800, 6000),  // service and list reads
        level(2, 80, 3000, 2000, 1500, 1000, 6000), // the keep-alive probe
        level(3, 20, 5100, 5000, 4000, 3000, 6000), // instant messages
        level(4, 20, 5500, 5300, 4200, 3000, 8000), // list edits
        level(5, 10, 5500, 5300, 4200, 3000, 8000), // authorization answers
    };
    // Each group ties SNAC ids to a class id from the list above, so a SNAC that no group names
    // has no class to be counted against.
    table.groups = {
        {1,
         {kSnac_01_02_ClientReady, kSnac_01_06_RateInfoRequest, kSnac_01_08_RateAck,
          kSnac_01_17_FamilyVersions, kSnac_01_1E_SetStatus, kSnac_13_04_RequestList,
          kSnac_13_07_ActivateList}},
        {2, {kSnac_02_02_KeepAliveProbe}},
        {3, {kSnac_04_06_SendMessage}},
        {4, {kSnac_13_08_AddItem, kSnac_13_09_UpdateItem, kSnac_13_11_BeginEdit, kSnac_13_12_EndEdit}},
        {5, {kSnac_13_1A_AuthorizationReply}},
    };
    return table;
}

// No group count is written, so a reader can only find where the groups end from the class count;
// the five classes here come with five groups.
void writeRateInfo(PayloadWriter& out, const RateTable& table) {
    out.putU16(static_cast<std::uint16_t>(table.classes.size()));
    for (const RateClassRecord& record : table.classes)
        writeRateClassRecord(out, record);
    for (const RateGroup& group : table.groups) {
        out.putU16(group.classId);
        // Example: group 1 writes 0001 and 0007, then its seven family/subtype pairs.
        out.putU16(static_cast<std::uint16_t>(group.snacs.size()));
        for (const SnacId id : group.snacs) {
            out.putU16(id.family);
            out.putU16(id.subtype);
        }
    }
}

} // namespace velmora
