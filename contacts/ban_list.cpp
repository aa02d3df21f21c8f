// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/ban_list.h"

#include "common/atomic_file.h"
#include "common/console_port.h"
#include "common/cp1251.h"
#include "contacts/contact_list.h"

#include <cstddef>
#include <string>
#include <system_error>

namespace velmora {
namespace {

constexpr std::size_t kMaxNickLength = 63;
constexpr std::string_view kSeparator = " - ";

bool endsToken(char c) { return c == ' ' || c == '\r' || c == '\n'; }
bool endsNick(char c) { return c == '\r' || c == '\n' || c == '\0'; }
bool precedesNick(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '\0'; }

// The nick of the line whose token starts at `tokenStart`: what follows the UIN and the
// separator once every leading digit, space and '-' is dropped, up to the end of the line.
std::string nickAt(std::string_view data, std::size_t tokenStart) {
    std::size_t start = tokenStart;
    while (start < data.size() && precedesNick(data[start]))
        ++start;
    std::size_t end = start;
    while (end < data.size() && end - start < kMaxNickLength && !endsNick(data[end]))
        ++end;
    return std::string(data.substr(start, end - start));
}

void ban(ContactList& contacts, const std::string& uin, const std::string& nick) {
    // A listed contact keeps the nick it has.
    if (contacts.setBannedByUin(uin, true)) return;
    // An invalid UIN or an empty nick is refused here, and the ban below then finds nobody.
    static_cast<void>(contacts.addOrRename(uin, nick));
    static_cast<void>(contacts.setBannedByUin(uin, true));
}

} // namespace

void loadBanList(ContactList& contacts, const std::filesystem::path& path) {
    const auto data = readWholeFile(path);
    if (!data) {
        std::error_code ignored;
        // Only a missing file is created: one that exists but cannot be read is left alone.
        if (!std::filesystem::exists(path, ignored)) static_cast<void>(writeFileAtomically(path, {}));
        return;
    }
    const std::string_view text = *data;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        const std::size_t tokenStart = pos;
        // The token ends at the line end too, so a line without " - nick" cannot take the
        // next line's UIN into its token and lose that line.
        while (pos < text.size() && !endsToken(text[pos]))
            ++pos;
        ban(contacts, std::string(text.substr(tokenStart, pos - tokenStart)), nickAt(text, tokenStart));
        const std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos) break;
        pos = lineEnd + 1;
    }
}

void saveBanList(const ContactList& contacts, const std::filesystem::path& path, ConsolePort& console) {
    std::string lines;
    for (const Contact& contact : contacts.snapshot()) {
        if (!contact.flags.banned) continue;
        lines += contact.uin;
        lines += kSeparator;
        lines += singleLine(contact.nick); // a nick must not add a line of its own
        lines += "\r\n";
    }
    if (!writeFileAtomically(path, lines)) {
        console.showMessage(cp1251::fromUtf8("Невозможно сохранить список банов. Файл недоступен."),
                            cp1251::fromUtf8("Ошибка"), MessageIcon::Error);
    }
}

} // namespace velmora
