// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/roster/roster_parse.h"

#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/roster/roster_holder.h"
#include "oscar/wire/tlv.h"
#include "oscar/wire/unicode_text.h"
#include "oscar/wire/wire_text.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// The numbers tried after a clash: alias + 2 ... alias + 4999, "NoName" + 1 ... "NoName" + 5000.
constexpr int kFirstAliasSuffix = 2;
constexpr int kLastAliasSuffix = 4999;
constexpr int kLastNoNameSuffix = 5000;
constexpr std::string_view kNoNamePrefix = "NoName";

// The first TLV 0x0131 whose value decodes to a text; the walk stops at a malformed element.
std::string aliasFrom(TlvRun tlvs) {
    while (const auto tlv = tlvs.next()) {
        if (tlv->type != kRosterTlvAlias || tlv->value.empty()) continue;
        std::string alias = decodeUnicodeText(asText(tlv->value));
        if (!alias.empty()) return alias;
    }
    return {};
}

// The alias is the nick; a clash is settled by a number or a rename when the settings allow.
void addUnderAlias(const std::string& uin, const std::string& alias, ContactList& contacts,
                   const Settings& settings) {
    const AddResult result = contacts.add(uin, alias);
    if (!settings.renameExistingContacts) return;
    if (result == AddResult::UinListedUnderOtherNick) {
        static_cast<void>(contacts.rename(uin, alias));
        return;
    }
    if (result != AddResult::NickTaken) return;
    for (int i = kFirstAliasSuffix; i <= kLastAliasSuffix; ++i) {
        const std::string nick = alias + std::to_string(i);
        const AddResult attempt = contacts.add(uin, nick);
        if (attempt == AddResult::Added) return;
        if (attempt == AddResult::UinListedUnderOtherNick) {
            if (contacts.rename(uin, nick) == RenameResult::Renamed) return;
            continue;
        }
        // Only a taken nick can be cured by the next number; a bad UIN fails every try alike.
        if (attempt != AddResult::NickTaken) return;
    }
}

void addUnderNumberedName(const std::string& uin, ContactList& contacts) {
    for (int i = 1; i <= kLastNoNameSuffix; ++i) {
        const AddResult attempt = contacts.add(uin, std::string(kNoNamePrefix) + std::to_string(i));
        // Only a taken nick can be cured by the next number; a bad UIN fails every try alike.
        if (attempt != AddResult::NickTaken) return;
    }
}

} // namespace

std::optional<RosterItem> parseRosterItem(ByteReader& reader, ContactList& contacts,
                                          const Settings& settings) {
    const auto nameLength = reader.readU16();
    const auto name = nameLength ? reader.readBytes(*nameLength) : std::nullopt;
    const auto groupId = reader.readU16();
    const auto itemId = reader.readU16();
    const auto type = reader.readU16();
    const auto tlvLength = reader.readU16();
    // The block is cut to its declared length, so a bad TLV inside cannot reach the next item.
    auto tlvs = tlvLength ? TlvRun::takeByLength(reader, *tlvLength) : std::nullopt;
    if (!name || !groupId || !itemId || !type || !tlvs) return std::nullopt;

    RosterItem item{*groupId, *itemId, *type, decodeUnicodeText(asText(*name)), {}, {}};
    // An entry without TLVs is left out of the local list altogether.
    if (*tlvLength == 0 || !item.isUinEntry()) return item;

    item.alias = aliasFrom(std::move(*tlvs));
    if (!settings.fillLocalListFromServer) return item;
    if (!item.alias.empty())
        addUnderAlias(item.name, item.alias, contacts, settings);
    else if (!contacts.containsUin(item.name))
        addUnderNumberedName(item.name, contacts);
    return item;
}

void parseRosterReply(std::uint16_t count, std::span<const std::uint8_t> items, RosterHolder& roster,
                      ContactList& contacts, const Settings& settings) {
    if (!roster.hasList()) return;
    // The contact list is filled before the roster lock is taken, so a long reply never holds
    // up the main thread replacing the list.
    ByteReader reader(items);
    std::vector<RosterItem> parsed;
    for (std::uint16_t i = 0; i < count; ++i) {
        auto item = parseRosterItem(reader, contacts, settings);
        if (!item) break;
        parsed.push_back(std::move(*item));
    }
    // A list discarded meanwhile takes nothing; the contacts found are kept all the same.
    static_cast<void>(roster.withList([&parsed](RosterList& list) {
        for (RosterItem& item : parsed)
            list.insertItem(std::move(item));
    }));
    contacts.storeAll();
}

} // namespace velmora
