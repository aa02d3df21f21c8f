// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/cookie_jar.h"

#include <QRandomGenerator>

#include <algorithm>

namespace velmora {

// The cookie is kCookieSize bytes from the system random generator. When the jar is full, the
// oldest entry is dropped first, so issue number 1025 forgets the first cookie. Issuing twice for
// one UIN keeps both cookies.
std::vector<std::uint8_t> CookieJar::issue(const std::string& uin) {
    std::vector<std::uint8_t> cookie(kCookieSize);
    for (std::uint8_t& byte : cookie)
        byte = static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256));
    if (m_entries.size() == kMaxOutstanding) m_entries.pop_front();
    m_entries.push_back({cookie, uin});
    return cookie;
}

// The four-iterator equal also compares lengths, so a shorter or longer span never matches. The
// entry is erased, so a second redeem of the same cookie gives nothing.
std::optional<std::string> CookieJar::redeem(std::span<const std::uint8_t> cookie) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return std::equal(entry.cookie.begin(), entry.cookie.end(), cookie.begin(), cookie.end());
    });
    if (it == m_entries.end()) return std::nullopt;
    std::string uin = std::move(it->uin);
    m_entries.erase(it);
    return uin;
}

} // namespace velmora
