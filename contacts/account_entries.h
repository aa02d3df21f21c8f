// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class IniFile;

/// The numbered contact entries of the `Accounts` section of AccList.ini: `count` and the
/// pairs `UIN`i, `Name`i for i from 0 to count-1. The count is not trusted: every walk visits
/// only the keys the file really holds, so a count of two billion costs no more than a
/// count of two. A missing key reads as an empty text.
class AccountEntries {
  public:
    /// The two keys of an entry.
    enum class Field { Uin, Name };

    explicit AccountEntries(IniFile& ini) : m_ini(ini) {}

    /// The stored count; missing, negative, non-numeric or beyond 2^31-1 reads as 0.
    [[nodiscard]] std::int64_t count() const;
    /// The indexes below `end` that have a `field` key, ascending.
    [[nodiscard]] std::vector<std::int64_t> indexesWith(Field field, std::int64_t end) const;
    /// The value of `field` at `index`; empty when the key is missing.
    [[nodiscard]] std::string value(Field field, std::int64_t index) const;
    /// The first index below `end` whose `field` equals `text` (which must not be empty).
    [[nodiscard]] std::optional<std::int64_t> find(Field field, std::string_view text,
                                                   std::int64_t end) const;

    /// Writes the contact over the first entry from 0 to count (count included) that holds
    /// its UIN, or appends it at index count and raises count by one (not beyond 2^31-1: a
    /// full file takes no new entry). Repeated calls cost a lookup each, not a walk of the file.
    void store(std::string_view uin, std::string_view nick);
    /// Deletes entry `index` (below count), moves the later entries down by one and lowers
    /// count by one.
    void erase(std::int64_t index);

  private:
    using IndexesByUin = std::map<std::string, std::set<std::int64_t>, std::less<>>;

    [[nodiscard]] IndexesByUin& indexesByUin();
    void set(Field field, std::int64_t index, std::string_view text);

    IniFile& m_ini;
    // Every index holding each UIN, built on the first `store` and kept up to date by it.
    std::optional<IndexesByUin> m_indexesByUin;
};

} // namespace velmora
