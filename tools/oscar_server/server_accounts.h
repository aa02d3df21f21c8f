// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/oscar_server/server_list.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// One account the server knows. Texts are Windows-1251 bytes, as on the wire.
struct ServerAccount {
    std::string uin;
    std::string password;
    std::string nick;
    ServerList list; ///< the stored server-side contact list; edits last as long as the server
};

/// True for a UIN of 1 to 9 decimal digits.
[[nodiscard]] bool isValidUin(std::string_view uin);

/// Reads "uin:password[:nick]" (UTF-8). Nothing when the UIN is not 1 to 9 digits or the password is
/// empty.
[[nodiscard]] std::optional<ServerAccount> parseAccountSpec(std::string_view spec);

/// The accounts, by UIN.
class AccountBook {
  public:
    /// Adds or replaces the account with the same UIN.
    void add(ServerAccount account);
    [[nodiscard]] ServerAccount* find(std::string_view uin);
    [[nodiscard]] const ServerAccount* find(std::string_view uin) const;
    [[nodiscard]] std::size_t size() const { return m_accounts.size(); }

  private:
    std::map<std::string, ServerAccount, std::less<>> m_accounts;
};

/// Reads an accounts file (UTF-8) into `book`. Each line is blank, a comment starting with "#",
/// an account "uin:password[:nick]", or "list OWNER CONTACT [ALIAS]", which puts CONTACT into
/// OWNER's stored list (group "General") under ALIAS, or under CONTACT's nick when no alias is
/// given. Returns one message per line that could not be used; the other lines still count.
[[nodiscard]] std::vector<std::string> loadAccounts(std::string_view text, AccountBook& book);

} // namespace velmora
