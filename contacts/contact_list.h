// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/acc_list_file.h"
#include "contacts/contact.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

/// Result of `ContactList::add`; the numbers are part of the interface.
enum class AddResult {
    Added = 1,                   ///< added, or the same contact is already listed (nothing changed)
    EmptyUin = 2,                ///< the UIN is empty
    EmptyNick = 3,               ///< the nick is empty
    NickTaken = 4,               ///< the nick belongs to a contact with another UIN
    UinNotDigits = 5,            ///< the UIN holds a character other than 0 to 9
    UinTooLong = 6,              ///< the UIN has 10 or more characters
    UinListedUnderOtherNick = 7, ///< the UIN is listed under another nick
};

/// Result of `ContactList::rename`; the numbers are part of the interface.
enum class RenameResult {
    Renamed = 1,      ///< the nick was replaced
    UinNotListed = 2, ///< no contact has the UIN
    NickTaken = 3,    ///< a contact (this one included) already has the new nick
};

/// Result of `ContactList::eraseContact`.
enum class EraseResult {
    NothingGiven,  ///< both texts were empty; nothing happened
    LockTimedOut,  ///< AccList.ini was busy; neither the list nor the file changed
    Unreadable,    ///< AccList.ini exists but cannot be read; neither the list nor the file changed
    NothingStored, ///< the file stores no contact (count 0); neither the list nor the file changed
    Erased,        ///< the contact left the list and its entry left the file
    NotStored,     ///< the contact left the list; no file entry matched, the file is unchanged
    WriteFailed,   ///< the contact left the list, but the file could not be written and still holds it
};

/// Every ICQ user the program knows, in list order, with the chat state of each. UINs and
/// nicks are unique within the list and matched exactly (case-sensitive).
///
/// Used by the window thread and the dispatcher thread at once: every operation holds one
/// internal mutex for its whole run, and lookups return copies. Operations that touch
/// AccList.ini take the file's lock first and the list's mutex only inside it, never the
/// other way round, so the list is never blocked while a file operation waits.
class ContactList {
  public:
    static constexpr std::uint16_t kDefaultPasswordAttemptLimit = 10;

    /// A list that keeps its UINs and nicks in the INI file at `accListPath`, waiting at most
    /// `accListWait` for the file's lock. Starts empty: `load` reads the file.
    explicit ContactList(std::filesystem::path accListPath,
                         std::chrono::milliseconds accListWait = AccListFile::kDefaultWait);

    // --- the list in memory ---

    /// Validates and appends a contact; see AddResult for the checks, first match wins in
    /// that order: empty UIN, empty nick, nick taken, UIN listed, UIN length, UIN digits.
    [[nodiscard]] AddResult add(const std::string& uin, const std::string& nick);
    /// `add`, and when the UIN is listed under another nick, that contact takes the nick;
    /// both in one step. Returns the result of the add.
    [[nodiscard]] AddResult addOrRename(const std::string& uin, const std::string& nick);
    /// Gives the contact with `uin` the nick `newNick`.
    [[nodiscard]] RenameResult rename(const std::string& uin, const std::string& newNick);

    [[nodiscard]] std::optional<Contact> findByUin(const std::string& uin) const;
    [[nodiscard]] std::optional<Contact> findByNick(const std::string& nick) const;
    /// Removes the contact; nothing when none matches.
    void removeByUin(const std::string& uin);
    void removeByNick(const std::string& nick);

    /// Sets `inChat`; a banned contact is taken out of the chat instead. True when the
    /// contact exists and is not banned.
    [[nodiscard]] bool setInChatByUin(const std::string& uin, bool inChat);
    [[nodiscard]] bool setInChatByNick(const std::string& nick, bool inChat);
    /// Sets `banned` and, either way, takes the contact out of the chat. False when none matches.
    [[nodiscard]] bool setBannedByUin(const std::string& uin, bool banned);
    [[nodiscard]] bool setBannedByNick(const std::string& nick, bool banned);
    /// Setting a role clears the other role and the wrong-password count.
    void setAdmin(const std::string& uin, bool isAdmin);
    void setModerator(const std::string& uin, bool isModerator);
    void setOnline(const std::string& uin, bool online);

    /// The flag of the contact with `uin`; false when none matches.
    [[nodiscard]] bool isInChat(const std::string& uin) const;
    [[nodiscard]] bool isAdmin(const std::string& uin) const;
    [[nodiscard]] bool isModerator(const std::string& uin) const;
    [[nodiscard]] bool isBanned(const std::string& uin) const;
    [[nodiscard]] bool isOnline(const std::string& uin) const;

    /// The contact's nick (UIN), or an empty text when none matches.
    [[nodiscard]] std::string nickOf(const std::string& uin) const;
    [[nodiscard]] std::string uinOf(const std::string& nick) const;
    [[nodiscard]] bool containsUin(const std::string& uin) const;
    [[nodiscard]] bool containsNick(const std::string& nick) const;

    /// Copies of all contacts in list order, taken in one step: the way to walk the list.
    [[nodiscard]] std::vector<Contact> snapshot() const;

    /// Orders the contacts by the first character of the lower-cased nick (Windows-1251
    /// locale), as a signed byte, so Cyrillic sorts before digits and Latin letters; contacts
    /// with the same first character keep their order; the rest of the nick is not compared.
    void sortByNick();

    /// Sets the number of wrong passwords that bans a contact, and clears every count.
    void setPasswordAttemptLimit(std::uint16_t limit);
    [[nodiscard]] std::uint16_t passwordAttemptLimit() const;
    /// Counts a wrong password; when the count reaches the limit the contact is banned
    /// (and so leaves the chat) and the result is true. False when no contact has the UIN.
    [[nodiscard]] bool registerBadPassword(const std::string& uin);
    void resetBadPasswordsByUin(const std::string& uin);
    void resetBadPasswordsByNick(const std::string& nick);

    // --- the list and AccList.ini ---

    /// Merges the stored contacts into the list through `add`: listed ones stay as they
    /// are, invalid or conflicting ones are skipped. Nothing happens when the file is busy.
    void load();
    /// `addOrRename`, then the contact is written to the file (over its stored entry, or as
    /// a new one). Only results Added and UinListedUnderOtherNick write. When the file is
    /// busy or cannot be read or written, the list keeps the change and the file step is
    /// skipped silently.
    [[nodiscard]] AddResult storeContact(const std::string& uin, const std::string& nick);
    /// Writes every listed contact to the file, then `load`s it, so both hold the union.
    void storeAll();
    /// Removes a contact from the list and its entry from the file: by UIN when `uin` is
    /// given (the nick is then ignored), else by nick.
    [[nodiscard]] EraseResult eraseContact(const std::string& uin, const std::string& nick);

    /// AccList.ini and its lock, for the own account's `User` section.
    [[nodiscard]] AccListFile& accListFile() { return m_accListFile; }

  private:
    // Everything below needs m_mutex held.
    [[nodiscard]] Contact* byUinLocked(const std::string& uin);
    [[nodiscard]] Contact* byNickLocked(const std::string& nick);
    [[nodiscard]] const Contact* byUinLocked(const std::string& uin) const;
    [[nodiscard]] const Contact* byNickLocked(const std::string& nick) const;
    [[nodiscard]] AddResult addLocked(const std::string& uin, const std::string& nick);
    [[nodiscard]] RenameResult renameLocked(const std::string& uin, const std::string& newNick);
    void removeLocked(const Contact* contact);
    void reindexLocked();

    mutable std::mutex m_mutex;
    std::vector<Contact> m_contacts;
    // Positions in m_contacts; exact because add and rename keep UINs and nicks unique.
    std::unordered_map<std::string, std::size_t> m_indexByUin;
    std::unordered_map<std::string, std::size_t> m_indexByNick;
    std::uint16_t m_passwordAttemptLimit = kDefaultPasswordAttemptLimit;
    AccListFile m_accListFile;
};

} // namespace velmora
