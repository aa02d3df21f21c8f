// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_list.h"

#include "common/cp1251.h"
#include "contacts/account_entries.h"
#include "contacts/ini_file.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

// Checked in addLocked only after both uniqueness checks, so a ten-digit UIN that is already
// listed reports the listing and not its length.
constexpr std::size_t kMaxUinLength = 9;

// An empty text passes, since all_of over an empty range is true; addLocked never asks about an
// empty UIN because EmptyUin is returned first.
bool isDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The sort key: the lower-cased first byte taken as signed, which puts 0x80..0xFF first.
signed char sortKeyOf(const std::string& nick) {
    // For example, "Ivan" gives 'i', which is 105, while a first byte 0xE0 gives -32 and so sorts
    // before every digit and Latin letter. An empty nick would give 0, but listed nicks are never
    // empty.
    return static_cast<signed char>(nick.empty() ? '\0' : cp1251::toLower(nick.front()));
}

// The chat flag is cleared on unbanning too. Always returning true lets callers write `contact &&
// setBanned(...)` so that the result only says whether a contact was found.
bool setBanned(Contact& contact, bool banned) {
    contact.flags.inChat = false;
    contact.flags.banned = banned;
    return true;
}

// The result is false for a banned contact even when `inChat` is false, so callers learn "exists
// and not banned" and not "the flag now equals the request".
bool setInChat(Contact& contact, bool inChat) {
    // A banned contact can never be a member.
    contact.flags.inChat = inChat && !contact.flags.banned;
    return !contact.flags.banned;
}

} // namespace

// The list starts empty and nothing is read here; the path and the wait only go to m_accListFile,
// which every file operation below goes through.
ContactList::ContactList(std::filesystem::path accListPath, std::chrono::milliseconds accListWait)
    : m_accListFile(std::move(accListPath), accListWait) {}

// --- lookups (m_mutex held) ---

Contact* ContactList::byUinLocked(const std::string& uin) {
    // The const_cast only removes the const that as_const added, because this overload is called
    // on a non-const list.
    return const_cast<Contact*>(std::as_const(*this).byUinLocked(uin));
}

Contact* ContactList::byNickLocked(const std::string& nick) {
    return const_cast<Contact*>(std::as_const(*this).byNickLocked(nick));
}

const Contact* ContactList::byUinLocked(const std::string& uin) const {
    const auto it = m_indexByUin.find(uin);
    // The pointer points into m_contacts. It stays valid only while m_mutex is held and until the
    // vector changes through push_back, erase or sort.
    return it == m_indexByUin.end() ? nullptr : &m_contacts[it->second];
}

const Contact* ContactList::byNickLocked(const std::string& nick) const {
    const auto it = m_indexByNick.find(nick);
    return it == m_indexByNick.end() ? nullptr : &m_contacts[it->second];
}

// --- adding, renaming, removing ---

AddResult ContactList::addLocked(const std::string& uin, const std::string& givenNick) {
    // The nick is normalised before any check, so " Bob " is checked and stored as "Bob", and a
    // nick of spaces only becomes empty and gives EmptyNick.
    const std::string nick = storableNick(givenNick);
    if (uin.empty()) return AddResult::EmptyUin;
    if (nick.empty()) return AddResult::EmptyNick;
    // Uniqueness before form: an overlong UIN that is listed reports the conflict.
    if (const Contact* owner = byNickLocked(nick))
        return owner->uin == uin ? AddResult::Added : AddResult::NickTaken;
    // Reached only when the nick is free, so a hit here means the UIN is listed under a different
    // nick.
    if (byUinLocked(uin)) return AddResult::UinListedUnderOtherNick;
    if (uin.size() > kMaxUinLength) return AddResult::UinTooLong;
    if (!isDigits(uin)) return AddResult::UinNotDigits;
    // Both index entries use size()-1, the position of the element just appended, so they must
    // come after the push_back.
    m_contacts.push_back(Contact{uin, nick, {}, 0});
    m_indexByUin.emplace(uin, m_contacts.size() - 1);
    m_indexByNick.emplace(nick, m_contacts.size() - 1);
    return AddResult::Added;
}

RenameResult ContactList::renameLocked(const std::string& uin, const std::string& givenNick) {
    const std::string newNick = storableNick(givenNick);
    Contact* contact = byUinLocked(uin);
    if (!contact) return RenameResult::UinNotListed;
    // There is no separate code for an empty nick, so NickTaken stands in for it.
    if (newNick.empty()) return RenameResult::NickTaken; // a nick is never empty
    // The contact's own current nick counts too, so renaming to the same nick gives NickTaken.
    if (byNickLocked(newNick)) return RenameResult::NickTaken;
    // The position is read and the old key erased while contact->nick still holds the old nick;
    // after the assignment it could no longer be found.
    const std::size_t index = m_indexByNick.at(contact->nick);
    m_indexByNick.erase(contact->nick);
    contact->nick = newNick;
    m_indexByNick.emplace(newNick, index);
    return RenameResult::Renamed;
}

void ContactList::removeLocked(const Contact* contact) {
    if (!contact) return;
    // The contact must point into m_contacts, which holds because callers pass
    // byUinLocked/byNickLocked results under the same lock. The erase shifts every later element
    // down by one, so every stored position after it is stale until the reindex.
    const auto index = static_cast<std::size_t>(contact - m_contacts.data());
    m_contacts.erase(m_contacts.begin() + static_cast<std::ptrdiff_t>(index));
    reindexLocked();
}

// Rebuilding costs one pass over the list. The uniqueness kept by add and rename means no emplace
// is dropped as a duplicate.
void ContactList::reindexLocked() {
    m_indexByUin.clear();
    m_indexByNick.clear();
    for (std::size_t i = 0; i < m_contacts.size(); ++i) {
        m_indexByUin.emplace(m_contacts[i].uin, i);
        m_indexByNick.emplace(m_contacts[i].nick, i);
    }
}

AddResult ContactList::add(const std::string& uin, const std::string& nick) {
    std::lock_guard lock(m_mutex);
    return addLocked(uin, nick);
}

// Add and rename run under one lock, so no other thread can take the nick between them. The caller
// still gets UinListedUnderOtherNick although the rename has happened.
AddResult ContactList::addOrRename(const std::string& uin, const std::string& nick) {
    std::lock_guard lock(m_mutex);
    const AddResult result = addLocked(uin, nick);
    // Cannot fail: the add has just found the nick free.
    if (result == AddResult::UinListedUnderOtherNick) static_cast<void>(renameLocked(uin, nick));
    return result;
}

RenameResult ContactList::rename(const std::string& uin, const std::string& newNick) {
    std::lock_guard lock(m_mutex);
    return renameLocked(uin, newNick);
}

// A copy is returned so that no pointer into m_contacts outlives the lock.
std::optional<Contact> ContactList::findByUin(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact ? std::optional<Contact>(*contact) : std::nullopt;
}

std::optional<Contact> ContactList::findByNick(const std::string& nick) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byNickLocked(nick);
    return contact ? std::optional<Contact>(*contact) : std::nullopt;
}

void ContactList::removeByUin(const std::string& uin) {
    std::lock_guard lock(m_mutex);
    removeLocked(byUinLocked(uin));
}

void ContactList::removeByNick(const std::string& nick) {
    std::lock_guard lock(m_mutex);
    removeLocked(byNickLocked(nick));
}

// --- flags ---

bool ContactList::setInChatByUin(const std::string& uin, bool inChat) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byUinLocked(uin);
    // A missing contact gives false through the short-circuit; otherwise setInChat decides.
    return contact && setInChat(*contact, inChat);
}

bool ContactList::setInChatByNick(const std::string& nick, bool inChat) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byNickLocked(nick);
    return contact && setInChat(*contact, inChat);
}

bool ContactList::setBannedByUin(const std::string& uin, bool banned) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byUinLocked(uin);
    return contact && setBanned(*contact, banned);
}

bool ContactList::setBannedByNick(const std::string& nick, bool banned) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byNickLocked(nick);
    return contact && setBanned(*contact, banned);
}

void ContactList::setAdmin(const std::string& uin, bool isAdmin) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byUinLocked(uin);
    if (!contact) return;
    contact->flags.isAdmin = isAdmin;
    // Only granting a role clears the other role and the count; revoking leaves both as they were.
    if (isAdmin) {
        contact->badPasswordCount = 0;
        contact->flags.isModerator = false;
    }
}

void ContactList::setModerator(const std::string& uin, bool isModerator) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byUinLocked(uin);
    if (!contact) return;
    contact->flags.isModerator = isModerator;
    if (isModerator) {
        contact->badPasswordCount = 0;
        contact->flags.isAdmin = false;
    }
}

void ContactList::setOnline(const std::string& uin, bool online) {
    std::lock_guard lock(m_mutex);
    if (Contact* contact = byUinLocked(uin)) contact->flags.online = online;
}

bool ContactList::isInChat(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact && contact->flags.inChat;
}

bool ContactList::isAdmin(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact && contact->flags.isAdmin;
}

bool ContactList::isModerator(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact && contact->flags.isModerator;
}

bool ContactList::isBanned(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact && contact->flags.banned;
}

bool ContactList::isOnline(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact && contact->flags.online;
}

std::string ContactList::nickOf(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byUinLocked(uin);
    return contact ? contact->nick : std::string();
}

std::string ContactList::uinOf(const std::string& nick) const {
    std::lock_guard lock(m_mutex);
    const Contact* contact = byNickLocked(nick);
    return contact ? contact->uin : std::string();
}

bool ContactList::containsUin(const std::string& uin) const {
    std::lock_guard lock(m_mutex);
    return byUinLocked(uin) != nullptr;
}

bool ContactList::containsNick(const std::string& nick) const {
    std::lock_guard lock(m_mutex);
    return byNickLocked(nick) != nullptr;
}

// --- walking and sorting ---

std::vector<Contact> ContactList::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_contacts;
}

void ContactList::sortByNick() {
    std::lock_guard lock(m_mutex);
    // A stable sort gives exactly the order of a bubble sort that swaps only strictly
    // smaller neighbours, without its quadratic time on a large list.
    std::stable_sort(m_contacts.begin(), m_contacts.end(), [](const Contact& a, const Contact& b) {
        return sortKeyOf(a.nick) < sortKeyOf(b.nick);
    });
    // The sort moved the contacts, so every stored position must be rebuilt.
    reindexLocked();
}

// --- wrong passwords ---

void ContactList::setPasswordAttemptLimit(std::uint16_t limit) {
    std::lock_guard lock(m_mutex);
    m_passwordAttemptLimit = limit;
    // With the counts cleared, a lower limit does not ban anyone at once on counts gathered under
    // the old limit.
    for (Contact& contact : m_contacts)
        contact.badPasswordCount = 0;
}

std::uint16_t ContactList::passwordAttemptLimit() const {
    std::lock_guard lock(m_mutex);
    return m_passwordAttemptLimit;
}

bool ContactList::registerBadPassword(const std::string& uin) {
    std::lock_guard lock(m_mutex);
    Contact* contact = byUinLocked(uin);
    if (!contact) return false;
    ++contact->badPasswordCount;
    // The count is raised before the test. With limit 3, the third wrong password makes the count
    // 3, which is not below 3, so the contact is banned. Limits 0 and 1 ban on the first wrong
    // password. Later calls keep counting and return true again.
    if (contact->badPasswordCount < m_passwordAttemptLimit) return false;
    return setBanned(*contact, true);
}

void ContactList::resetBadPasswordsByUin(const std::string& uin) {
    std::lock_guard lock(m_mutex);
    if (Contact* contact = byUinLocked(uin)) contact->badPasswordCount = 0;
}

void ContactList::resetBadPasswordsByNick(const std::string& nick) {
    std::lock_guard lock(m_mutex);
    if (Contact* contact = byNickLocked(nick)) contact->badPasswordCount = 0;
}

// --- the list and AccList.ini ---
// The file's lock is always taken before m_mutex, and m_mutex is never held while waiting
// for the file's lock.

void ContactList::load() {
    // The returned status is ignored, so a busy or unreadable file leaves the list as it was. The
    // lambda returns false, as eraseContact's paths that leave the file alone do.
    static_cast<void>(m_accListFile.access([this](IniFile& ini) {
        const AccountEntries entries(ini);
        // m_mutex is taken inside the file access, which keeps the lock order stated above.
        std::lock_guard lock(m_mutex);
        // An index without a UIN key reads as an empty UIN, which add refuses: only indexes
        // with one can add anything.
        for (const std::int64_t i : entries.indexesWith(AccountEntries::Field::Uin, entries.count()))
            static_cast<void>(addLocked(entries.value(AccountEntries::Field::Uin, i),
                                        entries.value(AccountEntries::Field::Name, i)));
        return false;
    }));
}

AddResult ContactList::storeContact(const std::string& uin, const std::string& nick) {
    // addOrRename takes and releases m_mutex before the file lock is requested, so the list is not
    // held while the file is waited for.
    const AddResult result = addOrRename(uin, nick);
    // For example, NickTaken or UinTooLong return here and the file is never opened.
    if (result != AddResult::Added && result != AddResult::UinListedUnderOtherNick) return result;
    static_cast<void>(m_accListFile.access([&](IniFile& ini) {
        AccountEntries(ini).store(uin, nick);
        return true;
    }));
    return result;
}

void ContactList::storeAll() {
    // One rewrite of the file for all contacts, taken as they are now: re-adding each one
    // first would undo a rename made by another thread in the meantime.
    static_cast<void>(m_accListFile.access([this](IniFile& ini) {
        AccountEntries entries(ini);
        // snapshot takes m_mutex inside the file access, in the required order, and returns
        // copies, so the stores run without the list's mutex.
        for (const Contact& contact : snapshot())
            entries.store(contact.uin, contact.nick);
        return true;
    }));
    // load runs after the first access has finished and takes the file lock again. Contacts stored
    // in the file but missing from the list are added to it.
    load();
}

EraseResult ContactList::eraseContact(const std::string& uin, const std::string& nick) {
    // This check comes before the file is touched, so this result changes neither the list nor the
    // file.
    if (uin.empty() && nick.empty()) return EraseResult::NothingGiven;
    EraseResult result = EraseResult::NotStored;
    const auto access = m_accListFile.access([&](IniFile& ini) {
        AccountEntries entries(ini);
        const std::int64_t count = entries.count();
        // This returns before any list removal, so an empty file leaves the list unchanged as
        // well.
        if (count == 0) {
            result = EraseResult::NothingStored;
            return false;
        }
        const bool byUin = !uin.empty();
        // The list removal happens before the file search, so NotStored and WriteFailed still
        // leave the contact out of the list. removeByUin takes m_mutex inside the file access.
        if (byUin)
            removeByUin(uin);
        else
            removeByNick(nick);
        // `count` bounds the search. The text passed is never empty, because the both-empty case
        // was rejected and the branch picks the non-empty field, as find requires.
        const auto index = byUin ? entries.find(AccountEntries::Field::Uin, uin, count)
                                 : entries.find(AccountEntries::Field::Name, nick, count);
        // The lambda returns false, so the file is left as it is and `result` keeps NotStored.
        if (!index) return false;
        entries.erase(*index);
        result = EraseResult::Erased;
        return true;
    });
    switch (access) {
    case AccListFile::Access::Done:
        // Only Done reports the value the lambda set; every other status replaces it.
        return result;
    case AccListFile::Access::LockTimedOut:
        return EraseResult::LockTimedOut;
    case AccListFile::Access::Unreadable:
        return EraseResult::Unreadable;
    case AccListFile::Access::WriteFailed:
        return EraseResult::WriteFailed;
    }
    // Reached only when `access` holds a value outside the four listed enumerators.
    return result;
}

} // namespace velmora
