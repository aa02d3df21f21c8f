// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/own_account.h"

#include "app/settings_file.h"
#include "contacts/contact.h"
#include "contacts/contact_list.h"
#include "contacts/ini_file.h"

namespace velmora {
namespace {
constexpr std::string_view kUserSection = "User";
constexpr std::string_view kUinKey = "UIN";
constexpr std::string_view kNameKey = "Name";
} // namespace

OwnAccount::OwnAccount(ContactList& contacts, std::function<void()> onMembershipChanged)
    : m_contacts(contacts), m_onMembershipChanged(std::move(onMembershipChanged)) {}

OwnAccount::Loaded OwnAccount::load(const std::filesystem::path& folder) {
    Loaded loaded;
    // The password is read first and outside m_mutex, like the AccList.ini values.
    const StoredIcqPassword stored = readStoredIcqPassword(folder);
    loaded.passwordFieldMissing = !stored.fileReachesPasswordField;
    std::string uin;
    std::string nick;
    // The callback returns false, so AccList.ini is only read under its lock, never written.
    const auto access = m_contacts.accListFile().access([&](IniFile& ini) {
        uin = ini.value(kUserSection, kUinKey);
        nick = ini.value(kUserSection, kNameKey);
        return false; // read only
    });
    // On a timeout the three fields below are still replaced, with whatever the callback read.
    loaded.lockTimedOut = access == AccListFile::Access::LockTimedOut;
    // All three fields change under one lock, so a reader on another thread never sees a mix of
    // old and new.
    std::lock_guard lock(m_mutex);
    m_password = stored.password;
    m_uin = uin;
    m_nick = nick;
    return loaded;
}

OwnAccount::Confirmed OwnAccount::confirm(const std::string& uin, const std::string& password,
                                          const std::string& nick) {
    const std::string oldUin = this->uin();
    // The old UIN leaves the chat before the write, so it has left even if the lock then times
    // out.
    if (uin != oldUin) static_cast<void>(m_contacts.setInChatByUin(oldUin, false));

    const auto access = m_contacts.accListFile().access([&](IniFile& ini) {
        // Only the file gets singleLine values; the fields and the contact list below keep the
        // strings as passed.
        ini.setValue(kUserSection, kUinKey, singleLine(uin));
        ini.setValue(kUserSection, kNameKey, singleLine(nick));
        return true;
    });
    // On a timeout the fields, the contact list and the callback stay untouched.
    if (access == AccListFile::Access::LockTimedOut) return Confirmed::LockTimedOut;

    {
        std::lock_guard lock(m_mutex);
        m_uin = uin;
        m_password = password;
        m_nick = nick;
    }
    // A failed write still updates the fields, the contact list and the chat; only the result
    // tells the two apart.
    static_cast<void>(m_contacts.addOrRename(uin, nick));
    // The bot's own account is always a member of its chat.
    static_cast<void>(m_contacts.setInChatByUin(uin, true));
    // Runs after both contact-list changes, so the callback sees the new membership.
    if (m_onMembershipChanged) m_onMembershipChanged();
    return access == AccListFile::Access::Done ? Confirmed::Done : Confirmed::WriteFailed;
}

std::string OwnAccount::uin() const {
    std::lock_guard lock(m_mutex);
    return m_uin;
}

std::string OwnAccount::password() const {
    std::lock_guard lock(m_mutex);
    return m_password;
}

std::string OwnAccount::nick() const {
    std::lock_guard lock(m_mutex);
    return m_nick;
}

void OwnAccount::setNick(const std::string& nick) {
    std::lock_guard lock(m_mutex);
    // Only the in-memory nick changes; AccList.ini keeps its Name until the next confirm.
    m_nick = nick;
}

} // namespace velmora
