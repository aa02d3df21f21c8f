// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

/// The chat state of one contact. Only `banned` outlives a run (in the ban file).
struct ContactFlags {
    bool inChat = false;      ///< a member of the chat now
    bool isAdmin = false;     ///< logged in as administrator
    bool isModerator = false; ///< logged in as moderator
    bool banned = false;      ///< kept out of the chat
    bool online = false;      ///< last reported online by the server

    bool operator==(const ContactFlags&) const = default;
};

/// One known ICQ user. Texts are Windows-1251 bytes.
struct Contact {
    std::string uin;  ///< 1 to 9 decimal digits
    std::string nick; ///< never empty
    ContactFlags flags;
    std::uint32_t badPasswordCount = 0; ///< wrong passwords since the last reset

    bool operator==(const Contact&) const = default;
};

/// `text` fit for one line of a text or INI file: CR, LF and NUL become spaces. Nicks come
/// from the network and must not be able to start a line of their own in a file.
[[nodiscard]] inline std::string singleLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

/// A nick as the files can keep it: one line, without the spaces and tabs at its ends that
/// the INI reader would trim away (the trimmed nick could clash with another contact's).
[[nodiscard]] inline std::string storableNick(std::string_view nick) {
    std::string out = singleLine(nick);
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

} // namespace velmora
