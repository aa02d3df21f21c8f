// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/online_directory.h"

namespace velmora {

BosSession* OnlineDirectory::attach(const std::string& uin, BosSession& session) {
    // operator[] creates a null slot for a new UIN, so the first attach for that UIN returns null.
    BosSession*& slot = m_sessions[uin];
    BosSession* previous = slot;
    slot = &session;
    // Attaching the same session again reports no replacement, so the caller does not treat the
    // session as pushed out by itself.
    return previous == &session ? nullptr : previous;
}

void OnlineDirectory::detach(const std::string& uin, const BosSession& session) {
    const auto it = m_sessions.find(uin);
    // The identity check keeps a session that was replaced, and later detaches, from removing its
    // successor's entry.
    if (it != m_sessions.end() && it->second == &session) m_sessions.erase(it);
}

BosSession* OnlineDirectory::find(std::string_view uin) const {
    const auto it = m_sessions.find(uin);
    return it == m_sessions.end() ? nullptr : it->second;
}

std::vector<BosSession*> OnlineDirectory::all() const {
    std::vector<BosSession*> sessions;
    // The sessions come out in the map's order, which is string order of the UIN (so "100" sorts
    // before "99").
    for (const auto& [uin, session] : m_sessions)
        sessions.push_back(session);
    return sessions;
}

} // namespace velmora
