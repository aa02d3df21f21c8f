// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/contact.h"
#include "fuzz_support.h"

#include <set>
#include <string>
#include <vector>

namespace velmora::fuzz {

/// What every contact list must keep, whatever it was fed: each contact has a valid UIN and a
/// nick, UINs and nicks are unique, a banned contact is no member and no contact holds both
/// roles.
inline void requireValidContacts(const std::vector<Contact>& contacts) {
    std::set<std::string> uins;
    std::set<std::string> nicks;
    for (const Contact& contact : contacts) {
        require(isUin(contact.uin), "valid UIN");
        require(!contact.nick.empty(), "nick not empty");
        require(uins.insert(contact.uin).second, "UINs unique");
        require(nicks.insert(contact.nick).second, "nicks unique");
        require(!(contact.flags.banned && contact.flags.inChat), "a banned contact is no member");
        require(!(contact.flags.isAdmin && contact.flags.isModerator), "one role at a time");
    }
}

/// A path in a folder that does not exist: the list's file steps fail at once instead of
/// writing a file per run, which keeps a run in memory.
inline std::filesystem::path absentFile(const char* name) { return workFolder() / "absent" / name; }

} // namespace velmora::fuzz
