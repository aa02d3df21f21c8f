// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class BosSession;

/// The BOS sessions that presented a valid cookie, one per UIN.
class OnlineDirectory {
  public:
    /// Makes `session` the one for `uin`; returns the session it replaces, or null.
    BosSession* attach(const std::string& uin, BosSession& session);
    /// Forgets `session`, if it is still the one for `uin`.
    void detach(const std::string& uin, const BosSession& session);
    [[nodiscard]] BosSession* find(std::string_view uin) const;
    [[nodiscard]] std::vector<BosSession*> all() const;

  private:
    std::map<std::string, BosSession*, std::less<>> m_sessions;
};

} // namespace velmora
