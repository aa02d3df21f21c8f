// SPDX-License-Identifier: GPL-3.0-or-later
// banfile.txt of any content: every contact it adds is banned, has a valid UIN and a nick
// of at most 63 characters.
#include "contacts/ban_list.h"
#include "contacts/contact_list.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const auto path = fuzz::writeInput("banfile.txt", data, size);
    ContactList contacts(fuzz::workFolder() / "AccList.ini", std::chrono::milliseconds(10));
    loadBanList(contacts, path);
    for (const Contact& contact : contacts.snapshot()) {
        fuzz::require(contact.flags.banned && !contact.flags.inChat, "added contacts are banned");
        fuzz::require(fuzz::isUin(contact.uin), "valid UIN");
        fuzz::require(!contact.nick.empty() && contact.nick.size() <= 63, "nick of 1 to 63 characters");
    }
    return 0;
}
