// SPDX-License-Identifier: GPL-3.0-or-later
// The data of a server list reply (13,06) of any content: list version, item count, items.
// The program skips the version byte, so its bits steer the settings (bit 0 fills the local
// list from the server, bit 1 renames contacts on a clash). The contact list must stay valid,
// keep every contact it had, take new contacts only from UIN entries of the reply, and
// survive its file: what it wrote reads back as the same contacts. The roster holds no more
// items than the count promised, and a fresh id is one no item uses.
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/roster/roster_holder.h"
#include "oscar/roster/roster_parse.h"

#include "contact_checks.h"
#include "fuzz_support.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace {

using velmora::fuzz::require;

/// Every item of the list: the master group, the orphans, and everything below them.
std::vector<const velmora::RosterItem*> allItems(const velmora::RosterList& list) {
    std::vector<const velmora::RosterItem*> items;
    if (list.masterGroup()) items.push_back(list.masterGroup());
    for (const velmora::RosterItem& orphan : list.orphans())
        items.push_back(&orphan);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (const velmora::RosterItem& child : items[i]->children)
            items.push_back(&child);
    return items;
}

/// Checks that a new list reads every contact back from the file under its nick.
void requireFileHolds(const std::vector<velmora::Contact>& list,
                      const std::vector<velmora::Contact>& reread) {
    std::map<std::string, std::string> found;
    for (const velmora::Contact& contact : reread)
        found[contact.uin] = contact.nick;
    for (const velmora::Contact& contact : list) {
        const auto it = found.find(contact.uin);
        require(it != found.end() && it->second == contact.nick, "the file holds the list's contacts");
    }
    require(found.size() <= list.size(), "the file holds no other contacts");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size < 3) return 0;
    Settings settings;
    settings.fillLocalListFromServer = (data[0] & 1) != 0;
    settings.renameExistingContacts = (data[0] & 2) != 0;
    const auto count = static_cast<std::uint16_t>((data[1] << 8) | data[2]);

    // A fresh file per run: the list writes it, and a new list must read the same contacts back.
    const auto path = fuzz::workFolder() / "AccList.ini";
    std::filesystem::remove(path);
    ContactList contacts(path, std::chrono::milliseconds(1));
    const std::vector<std::pair<std::string, std::string>> before = {
        {"1001", "Alice"}, {"1002", "NoName1"}, {"1003", "Bob2"}};
    for (const auto& [uin, nick] : before)
        static_cast<void>(contacts.add(uin, nick));

    RosterHolder roster;
    parseRosterReply(count, std::span(data + 3, size - 3), roster, contacts, settings);

    const std::vector<Contact> after = contacts.snapshot();
    fuzz::requireValidContacts(after);
    for (const auto& [uin, nick] : before)
        require(contacts.containsUin(uin), "no contact is lost");

    const bool placed = roster.withList([&](RosterList& list) {
        const auto items = allItems(list);
        require(items.size() <= count, "no more items than the count promised");
        for (const Contact& contact : after) {
            if (std::ranges::any_of(before, [&](const auto& b) { return b.first == contact.uin; })) continue;
            require(settings.fillLocalListFromServer,
                    "new contacts only when the list is filled from the server");
            require(std::ranges::any_of(items,
                                        [&](const RosterItem* item) {
                                            return item->name == contact.uin && item->isUinEntry();
                                        }),
                    "a new contact is a UIN entry of the reply");
        }
        if (const auto id = list.nextFreeId()) {
            require(list.findItemById(*id) == nullptr && list.findGroupById(*id) == nullptr,
                    "a fresh id is no item's or group's");
        }
    });
    require(placed, "the session's list takes the items");

    ContactList reread(path, std::chrono::milliseconds(1));
    reread.load();
    requireFileHolds(after, reread.snapshot());
    return 0;
}
