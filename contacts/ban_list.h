// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

namespace velmora {

class ConsolePort;
class ContactList;

/// Name of the ban list file in the working folder.
inline constexpr std::string_view kBanFileName = "banfile.txt";

/// Bans the contacts named in the ban file, one "uin - nick" line each (CR LF; the last line
/// may lack it). A listed UIN is banned under the nick it has; an unlisted one is added with
/// the file's nick (at most 63 characters, its leading digits, spaces and '-' dropped) and
/// banned, without being stored in AccList.ini. Lines with an invalid UIN, or an unlisted UIN
/// and no nick, are skipped. A missing file is created empty.
void loadBanList(ContactList& contacts, const std::filesystem::path& path);

/// Replaces the ban file with a "uin - nick" line for every banned contact, in list order.
/// When it cannot be written, the old file stays and the operator gets an error message.
void saveBanList(const ContactList& contacts, const std::filesystem::path& path, ConsolePort& console);

} // namespace velmora
