// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

/// Size of the cookie the login reply carries in TLV 6.
inline constexpr std::size_t kCookieSize = 256;

/// The cookies handed out by the login port and not yet presented to the BOS port. A cookie
/// is good for one BOS connection; the oldest ones are forgotten beyond kMaxOutstanding, so
/// clients that log in and never come to the BOS port cannot grow the jar without bound.
class CookieJar {
  public:
    static constexpr std::size_t kMaxOutstanding = 1024;

    /// A fresh random cookie for `uin`.
    [[nodiscard]] std::vector<std::uint8_t> issue(const std::string& uin);
    /// The UIN the cookie was issued for, once; nothing for an unknown or used cookie.
    [[nodiscard]] std::optional<std::string> redeem(std::span<const std::uint8_t> cookie);

  private:
    struct Entry {
        std::vector<std::uint8_t> cookie;
        std::string uin;
    };
    std::deque<Entry> m_entries;
};

} // namespace velmora
