// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/account_entries.h"

#include "contacts/contact.h"
#include "contacts/ini_file.h"

#include <algorithm>
#include <limits>
#include <set>

namespace velmora {
namespace {

constexpr std::string_view kSection = "Accounts";
// The largest count a 32-bit reader of the file can take.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view kCountKey = "count";

std::string_view prefixOf(AccountEntries::Field field) {
    return field == AccountEntries::Field::Uin ? "UIN" : "Name";
}

std::string keyOf(AccountEntries::Field field, std::int64_t index) {
    return std::string(prefixOf(field)) + std::to_string(index);
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// As the INI lookups do, and independent of the process locale.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// The index of a key named like `prefix` + decimal index, written as keyOf writes it (no
// leading zeros), since only such a key is ever looked up; anything else is no entry.
std::optional<std::int64_t> indexOfKey(std::string_view key, std::string_view prefix) {
    if (!startsWithIgnoringCase(key, prefix)) return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    // Ten digits hold every index below the largest count and cannot overflow.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    std::int64_t index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return index;
}

} // namespace

std::int64_t AccountEntries::count() const {
    const long n = m_ini.intValue(kSection, kCountKey, 0);
    if (n < 0 || n > kMaxCount) return 0;
    return n;
}

std::vector<std::int64_t> AccountEntries::indexesWith(Field field, std::int64_t end) const {
    std::set<std::int64_t> found; // the same key may appear twice in another letter case
    for (const std::string& key : m_ini.keys(kSection)) {
        const auto index = indexOfKey(key, prefixOf(field));
        if (index && *index < end) found.insert(*index);
    }
    return {found.begin(), found.end()};
}

std::string AccountEntries::value(Field field, std::int64_t index) const {
    return m_ini.value(kSection, keyOf(field, index));
}

std::optional<std::int64_t> AccountEntries::find(Field field, std::string_view text, std::int64_t end) const {
    for (const std::int64_t index : indexesWith(field, end))
        if (value(field, index) == text) return index;
    return std::nullopt;
}

void AccountEntries::store(std::string_view uin, std::string_view nick) {
    IndexesByUin& holders = indexesByUin();
    const std::string storedUin = singleLine(uin);
    const std::int64_t n = count();
    const auto found = holders.find(storedUin);
    std::int64_t index = n;
    // Only an entry below `count` is stored: one written at index `count` without raising
    // it would never be read back.
    if (found != holders.end() && *found->second.begin() < n) {
        index = *found->second.begin();
    } else {
        if (n == kMaxCount) return; // a full file takes no new entry
        m_ini.setValue(kSection, kCountKey, std::to_string(n + 1));
        // A stray key at index n holds another UIN, which the new entry replaces.
        if (m_ini.hasKey(kSection, keyOf(Field::Uin, n))) {
            const auto stray = holders.find(value(Field::Uin, n));
            if (stray != holders.end()) {
                stray->second.erase(n);
                if (stray->second.empty()) holders.erase(stray);
            }
        }
        holders[storedUin].insert(n);
    }
    set(Field::Uin, index, storedUin);
    set(Field::Name, index, nick);
}

void AccountEntries::erase(std::int64_t index) {
    const std::int64_t n = count();
    for (const Field field : {Field::Uin, Field::Name}) {
        // Entry k+1 moves to k for every k from index to n-2; a missing entry moves as a
        // missing key, which reads as the empty text the shifted-in value would be.
        std::vector<std::int64_t> moving;
        for (const std::int64_t k : indexesWith(field, n))
            if (k >= index) moving.push_back(k);
        std::vector<std::string> values;
        for (const std::int64_t k : moving)
            values.push_back(value(field, k));

        std::set<std::int64_t> filled;
        for (std::size_t i = 0; i < moving.size(); ++i) {
            if (moving[i] == index) continue;
            set(field, moving[i] - 1, values[i]);
            filled.insert(moving[i] - 1);
        }
        for (const std::int64_t k : moving)
            if (!filled.contains(k)) m_ini.deleteKey(kSection, keyOf(field, k));
    }
    m_ini.setValue(kSection, kCountKey, std::to_string(n - 1));
    m_indexesByUin.reset();
}

AccountEntries::IndexesByUin& AccountEntries::indexesByUin() {
    if (!m_indexesByUin) {
        m_indexesByUin.emplace();
        for (const std::int64_t index : indexesWith(Field::Uin, std::numeric_limits<std::int64_t>::max()))
            (*m_indexesByUin)[value(Field::Uin, index)].insert(index);
    }
    return *m_indexesByUin;
}

void AccountEntries::set(Field field, std::int64_t index, std::string_view text) {
    m_ini.setValue(kSection, keyOf(field, index), singleLine(text));
}

} // namespace velmora
