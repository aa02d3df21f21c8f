// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/server_accounts.h"

#include "app/qt_platform/text_codec.h"

#include <algorithm>
#include <sstream>

namespace velmora {
namespace {

constexpr std::string_view kListKeyword = "list";
constexpr std::string_view kDefaultGroup = "General";

std::string_view trimmed(std::string_view text) {
    // Only space, tab and CR are trimmed, so CRLF files load like LF files; other whitespace is
    // kept.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Applies one "list OWNER CONTACT [ALIAS]" line; an empty result means it was used.
std::string applyListLine(std::string_view line, AccountBook& book) {
    // Missing words leave the strings empty. For example a bare "list X" reports an unknown owner,
    // or a bad empty contact when X is a known owner.
    std::istringstream words{std::string(line)};
    std::string keyword, owner, contact, alias;
    words >> keyword >> owner >> contact;
    // Everything after the contact word, inner spaces included, becomes the alias.
    std::getline(words, alias);
    alias = std::string(trimmed(alias));
    // The owner must be defined on an earlier line, because the file is applied line by line.
    ServerAccount* account = book.find(owner);
    if (account == nullptr) return "unknown list owner " + owner;
    if (!isValidUin(contact)) return "bad contact UIN " + contact;
    if (alias.empty()) {
        // Without an alias the contact's nick is used, but only if that contact's account is
        // already known at this line; otherwise the alias stays empty.
        const ServerAccount* known = book.find(contact);
        alias = known != nullptr ? known->nick : std::string();
    } else {
        // A given alias is converted from UTF-8 here. A nick taken from an account is already in
        // CP1251 from parseAccountSpec.
        alias = utf8ToCp1251(alias);
    }
    if (account->list.addContact(kDefaultGroup, contact, alias) != ListEditResult::Ok)
        return "list of " + owner + " is full";
    return {};
}

} // namespace

bool isValidUin(std::string_view uin) {
    constexpr std::size_t kMaxUinDigits = 9;
    // Accepts one to nine ASCII digits, leading zeros included: "007" passes, while "" and
    // "1234567890" do not.
    return !uin.empty() && uin.size() <= kMaxUinDigits &&
           std::all_of(uin.begin(), uin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<ServerAccount> parseAccountSpec(std::string_view spec) {
    // The split is at the first colon, and the nick is everything after the second. So
    // "10001:pw:Ann:B" gives password "pw" and nick "Ann:B", and a password cannot contain a
    // colon. An empty password is rejected, but an empty nick ("10001:pw:") is allowed.
    const std::size_t first = spec.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view uin = spec.substr(0, first);
    std::string_view rest = spec.substr(first + 1);
    std::string_view nick;
    if (const std::size_t second = rest.find(':'); second != std::string_view::npos) {
        nick = rest.substr(second + 1);
        rest = rest.substr(0, second);
    }
    if (!isValidUin(uin) || rest.empty()) return std::nullopt;
    ServerAccount account;
    account.uin = std::string(uin);
    account.password = utf8ToCp1251(rest);
    account.nick = utf8ToCp1251(nick);
    return account;
}

void AccountBook::add(ServerAccount account) {
    // The UIN is copied before the move. insert_or_assign then replaces any account with that UIN,
    // contact list included.
    const std::string uin = account.uin;
    m_accounts.insert_or_assign(uin, std::move(account));
}

ServerAccount* AccountBook::find(std::string_view uin) {
    const auto it = m_accounts.find(uin);
    return it == m_accounts.end() ? nullptr : &it->second;
}

const ServerAccount* AccountBook::find(std::string_view uin) const {
    const auto it = m_accounts.find(uin);
    return it == m_accounts.end() ? nullptr : &it->second;
}

std::vector<std::string> loadAccounts(std::string_view text, AccountBook& book) {
    std::vector<std::string> problems;
    // Line numbers are one-based and count every line, blank lines and comments included, so they
    // match an editor's numbering.
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is still read, and the loop then ends on the empty
        // remainder.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // A line counts as a comment only when '#' is its first character after trimming.
        if (line.empty() || line.front() == '#') continue;
        std::string problem;
        // "list" must be followed by a space or tab, so a word such as "listing" falls through to
        // the account parser and is reported as not an account.
        if (line.substr(0, kListKeyword.size()) == kListKeyword && line.size() > kListKeyword.size() &&
            (line[kListKeyword.size()] == ' ' || line[kListKeyword.size()] == '\t')) {
            problem = applyListLine(line, book);
        } else if (auto account = parseAccountSpec(line)) {
            book.add(std::move(*account));
        } else {
            problem = "not an account (uin:password[:nick])";
        }
        if (!problem.empty()) problems.push_back("line " + std::to_string(lineNumber) + ": " + problem);
    }
    return problems;
}

} // namespace velmora
