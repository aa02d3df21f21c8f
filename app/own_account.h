// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/session_ports.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace velmora {

class ContactList;

/// The bot's own account: UIN, ICQ password and nick. The UIN and nick persist in section
/// User of AccList.ini, the password in options.dat (when savePassword is on).
class OwnAccount : public OwnAccountPort {
  public:
    /// `onMembershipChanged` runs after a confirmation changed the chat's members (it
    /// refreshes the member panel, then recomputes the pacing).
    OwnAccount(ContactList& contacts, std::function<void()> onMembershipChanged);

    /// What the start-up read found.
    struct Loaded {
        /// options.dat is missing or too short to hold a password: savePassword goes off.
        bool passwordFieldMissing = false;
        /// accListLock did not come free: UIN and nick stay empty.
        bool lockTimedOut = false;
    };
    /// Reads the stored password from options.dat and UIN and nick from AccList.ini in
    /// `folder`, as the own-account window does when it is created.
    Loaded load(const std::filesystem::path& folder);

    enum class Confirmed {
        Done,         ///< written, added to the contact list and the chat
        LockTimedOut, ///< nothing written; the dialog stays open
        WriteFailed,  ///< AccList.ini could not be written; the old file stands
    };
    /// The dialog's OK: the old UIN leaves the chat when the UIN changed, section User is
    /// written, the account is added (or renamed) in the contact list and is a chat member.
    [[nodiscard]] Confirmed confirm(const std::string& uin, const std::string& password,
                                    const std::string& nick);

    std::string uin() const override;
    std::string password() const override;
    std::string nick() const override;
    void setNick(const std::string& nick) override;

  private:
    ContactList& m_contacts;
    std::function<void()> m_onMembershipChanged;
    mutable std::mutex m_mutex; ///< guards the three fields, read by the dispatcher thread too
    std::string m_uin;
    std::string m_password;
    std::string m_nick;
};

} // namespace velmora
