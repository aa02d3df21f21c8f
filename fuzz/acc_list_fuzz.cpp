// SPDX-License-Identifier: GPL-3.0-or-later
// AccList.ini of any content: every contact loaded has a valid UIN and a nick, and UINs
// and nicks are unique.
#include "contacts/contact_list.h"

#include "contact_checks.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const auto path = fuzz::writeInput("AccList.ini", data, size);
    ContactList contacts(path, std::chrono::milliseconds(10));
    contacts.load();
    fuzz::requireValidContacts(contacts.snapshot());
    return 0;
}
