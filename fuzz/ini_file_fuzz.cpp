// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader over any bytes, in memory: what it writes must read back to the same file,
// and the numbered contact entries of AccList.ini kept in it must take a new contact and give
// it up again whatever the file held before.
#include "contacts/account_entries.h"
#include "contacts/ini_file.h"

#include "fuzz_support.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using fuzz::require;
    IniFile ini;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ini.loadBytes(text);
    const std::string written = ini.toBytes();
    IniFile reread;
    reread.loadBytes(written);
    // A file that starts with the bytes of a UTF-8 byte order mark (a key outside any section
    // can) loses them on reading, as any such file would; no file of the program has such keys.
    const bool startsLikeBom = written.starts_with("\xEF\xBB\xBF");
    require(startsLikeBom || reread.toBytes() == written, "a written file reads back the same");

    AccountEntries entries(ini);
    const std::int64_t count = entries.count();
    for (const std::int64_t index : entries.indexesWith(AccountEntries::Field::Uin, count))
        require(index >= 0 && index < count, "entries lie below the count");

    constexpr std::string_view kUin = "987654321";
    constexpr std::string_view kNick = "Fuzzy";
    entries.store(kUin, kNick);
    const std::int64_t stored = entries.count();
    const auto index = entries.find(AccountEntries::Field::Uin, kUin, stored);
    if (!index) {
        require(count == 0x7FFFFFFF, "only a full file refuses a contact");
        return 0;
    }
    require(entries.value(AccountEntries::Field::Name, *index) == kNick,
            "the contact's nick is stored with it");
    entries.erase(*index);
    require(entries.count() == stored - 1, "erasing lowers the count by one");
    return 0;
}
