// SPDX-License-Identifier: GPL-3.0-or-later
// AccList.ini of any content: every contact loaded has a valid UIN and a nick, and UINs
// and nicks are unique.
#include "contacts/contact_list.h"

#include "fuzz_support.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const auto path = fuzz::writeInput("AccList.ini", data, size);
    ContactList contacts(path, std::chrono::milliseconds(10));
    contacts.load();
    std::set<std::string> uins;
    std::set<std::string> nicks;
    for (const Contact& contact : contacts.snapshot()) {
        fuzz::require(fuzz::isUin(contact.uin), "valid UIN");
        fuzz::require(!contact.nick.empty(), "nick not empty");
        fuzz::require(uins.insert(contact.uin).second, "UINs unique");
        fuzz::require(nicks.insert(contact.nick).second, "nicks unique");
    }
    return 0;
}
