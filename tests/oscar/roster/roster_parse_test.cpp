// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/roster/roster_parse.h"

#include "common/cp1251.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/messages/incoming_snac.h"
#include "oscar/roster/roster_holder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using test::Bytes;
using test::ByteWriter;

// A TLV whose value is the bytes of the string.
Bytes tlv(std::uint16_t type, std::string_view value) {
    return ByteWriter{}.tlv(type, test::asBytes(value)).bytes;
}

// Joins byte blocks so that records can be concatenated into one reply.
Bytes operator+(Bytes a, const Bytes& b) { return ByteWriter{std::move(a)}.raw(b).bytes; }

/// One item record as the server sends it in 13,06.
Bytes item(std::string_view name, std::uint16_t groupId, std::uint16_t itemId, std::uint16_t type,
           const Bytes& tlvs = {}) {
    // Field order of a record: name length, name, group id, item id, type, TLV-block length, then
    // the block. A record with an empty tlvs argument has a block length of 0 in its last two
    // bytes.
    return ByteWriter{}
        .u16(static_cast<std::uint16_t>(name.size()))
        .raw(name)
        .u16(groupId)
        .u16(itemId)
        .u16(type)
        .u16(static_cast<std::uint16_t>(tlvs.size()))
        .raw(tlvs)
        .bytes;
}

// Contact entries all sit in group 7, the group that kMasterAndGroup declares.
Bytes contact(std::string_view uin, std::uint16_t itemId, const Bytes& tlvs) {
    return item(uin, 7, itemId, kRosterTypeContact, tlvs);
}

// The master record followed by group 7 "Friends", which carries one TLV of type 0x00C8 with an
// empty value.
const Bytes kMasterAndGroup =
    item("", 0, 0, kRosterTypeGroup) + item("Friends", 7, 0, kRosterTypeGroup, tlv(0x00C8, ""));
// A TLV that is not the alias, so that a block is there without one.
const Bytes kOtherTlv = tlv(0x0066, "");

// The holder starts with an empty list. Settings are left at their defaults, under which, as the
// later tests show, aliases fill the contact list.
class RosterParseTest : public ::testing::Test {
  protected:
    // Runs the parser against the fixture's roster, contacts and settings, with the record count
    // the reply claims.
    void parse(std::uint16_t count, const Bytes& bytes) {
        parseRosterReply(count, bytes, m_roster, m_contacts, m_settings);
    }
    /// Every item the list holds, grouped ones first, as "name/itemId".
    std::vector<std::string> rosterItems() {
        // Groups are listed with item id 0, each followed by its children, and the orphans come
        // last.
        std::vector<std::string> out;
        EXPECT_TRUE(m_roster.withList([&out](RosterList& list) {
            const auto add = [&out](const RosterItem& i) {
                out.push_back(i.name + "/" + std::to_string(i.itemId));
            };
            if (const RosterItem* root = list.masterGroup()) {
                for (const RosterItem& group : root->children) {
                    add(group);
                    for (const RosterItem& child : group.children)
                        add(child);
                }
            }
            for (const RosterItem& orphan : list.orphans())
                add(orphan);
        }));
        return out;
    }

    test::TempDir m_dir;
    ContactList m_contacts{m_dir.file("AccList.ini")};
    Settings m_settings;
    RosterHolder m_roster;
};

// An alias in TLV 0x0131 arrives in UTF-8 and is stored in cp1251, both as the contact's nick and
// as the roster item's alias. It is found even behind another TLV. Reloading AccList.ini shows
// that the parse also saved the contact list to disk.
TEST_F(RosterParseTest, AliasesFillTheContactListWhichIsThenStored) {
    const std::string masha = cp1251::fromUtf8("Маша");
    const Bytes reply =
        kMasterAndGroup + contact("111", 301, kOtherTlv + tlv(0x0131, "Bob")) +
        contact("222", 302, tlv(0x0131, "\xD0\x9C\xD0\xB0\xD1\x88\xD0\xB0")); // "Маша" in UTF-8
    parse(4, reply);

    EXPECT_EQ(m_contacts.nickOf("111"), "Bob");
    EXPECT_EQ(m_contacts.nickOf("222"), masha);
    EXPECT_EQ(rosterItems(), (std::vector<std::string>{"Friends/0", "111/301", "222/302"}));
    ASSERT_TRUE(m_roster.withList([&](RosterList& list) {
        const RosterItem* item = list.findItemById(302);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->alias, masha);
    }));

    ContactList reloaded(m_dir.file("AccList.ini"));
    reloaded.load();
    EXPECT_EQ(reloaded.nickOf("111"), "Bob");
    EXPECT_EQ(reloaded.nickOf("222"), masha);
}

// A nick already taken by another UIN gets the lowest free number from 2 upward. With renaming
// off, a clashing entry is left out, or a UIN already listed keeps its old nick.
TEST_F(RosterParseTest, AClashingAliasIsNumberedOrRenamedOnlyWhenAllowed) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> known; ///< contacts before the reply
        bool rename;
        std::string expectedNick; ///< of UIN 111 afterwards; empty: not listed
    };
    const Case cases[] = {
        {"nick of another UIN", {{"900", "Bob"}}, true, "Bob2"},
        {"next free number", {{"900", "Bob"}, {"901", "Bob2"}, {"902", "Bob3"}}, true, "Bob4"},
        {"no renaming: left out", {{"900", "Bob"}}, false, ""},
        {"UIN under another nick", {{"111", "Old"}}, true, "Bob"},
        {"no renaming: old nick kept", {{"111", "Old"}}, false, "Old"},
        {"both clash: numbered rename", {{"900", "Bob"}, {"111", "Old"}}, true, "Bob2"},
    };
    // Each case gets its own directory, contact list and holder, so contacts from one case cannot
    // clash with the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        ContactList contacts(dir.file("AccList.ini"));
        for (const auto& [uin, nick] : c.known)
            ASSERT_EQ(contacts.add(uin, nick), AddResult::Added);
        Settings settings;
        settings.renameExistingContacts = c.rename;
        RosterHolder roster;
        parseRosterReply(1, contact("111", 301, tlv(0x0131, "Bob")), roster, contacts, settings);
        EXPECT_EQ(contacts.nickOf("111"), c.expectedNick);
    }
}

// NoName1 is taken, so numbering starts at 2. A missing alias, an empty alias and a deny entry
// each take the next number. Listed UIN 333 keeps its nick. An entry with no TLV block and a
// type-14 entry are not added, and a non-numeric name is refused. That leaves five contacts: 900,
// 333, 111, 222 and 444.
TEST_F(RosterParseTest, EntriesWithoutAliasGetTheNextFreeNoNameNumber) {
    ASSERT_EQ(m_contacts.add("900", "NoName1"), AddResult::Added);
    ASSERT_EQ(m_contacts.add("333", "Kept"), AddResult::Added);
    const Bytes reply = contact("111", 301, kOtherTlv) +                  // -> NoName2
                        contact("222", 302, tlv(0x0131, "")) +            // empty alias -> NoName3
                        item("444", 7, 303, kRosterTypeDeny, kOtherTlv) + // deny entry -> NoName4
                        contact("333", 304, kOtherTlv) +                  // already listed
                        contact("555", 305, {}) +                         // no TLVs: left out
                        item("666", 7, 306, 14, kOtherTlv) +              // other type: left out
                        contact("abc", 307, kOtherTlv);                   // no UIN: refused
    parse(7, reply);

    EXPECT_EQ(m_contacts.nickOf("111"), "NoName2");
    EXPECT_EQ(m_contacts.nickOf("222"), "NoName3");
    EXPECT_EQ(m_contacts.nickOf("444"), "NoName4");
    EXPECT_EQ(m_contacts.nickOf("333"), "Kept");
    EXPECT_EQ(m_contacts.snapshot().size(), 5U);
    EXPECT_EQ(rosterItems().size(), 7U); // all of them are on the list, as orphans
}

// With filling off, the contact list stays empty, but the roster item still carries the alias from
// the reply.
TEST_F(RosterParseTest, WithoutFillingOnlyTheListIsBuilt) {
    m_settings.fillLocalListFromServer = false;
    parse(2, contact("111", 301, tlv(0x0131, "Bob")) + contact("222", 302, kOtherTlv));
    EXPECT_TRUE(m_contacts.snapshot().empty());
    ASSERT_TRUE(m_roster.withList([](RosterList& list) {
        const RosterItem* item = list.findItemByName("111");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->alias, "Bob");
    }));
}

// With no list in the holder, the reply is dropped before any contact is added, so AccList.ini is
// never written.
TEST_F(RosterParseTest, WithoutAListTheReplyIsIgnored) {
    m_roster.discard();
    parse(1, contact("111", 301, tlv(0x0131, "Bob")));
    EXPECT_TRUE(m_contacts.snapshot().empty());
    EXPECT_FALSE(m_dir.exists("AccList.ini"));
}

// Records are read until the claimed count runs out or a record does not fit the remaining bytes,
// and those already read are kept. An oversized TLV inside a block that fits only loses that TLV,
// and the next record is read from where the block length says it starts.
TEST_F(RosterParseTest, HostileRepliesAreReadOnlyAsFarAsTheyGo) {
    const Bytes good = contact("111", 301, tlv(0x0131, "Bob"));
    const Bytes hugeName = ByteWriter{}.u16(0xFFFF).raw("123").bytes;
    Bytes hugeBlock = item("222", 7, 302, kRosterTypeContact);
    // The record has no TLVs, so its last two bytes are the TLV-block length field.
    hugeBlock[hugeBlock.size() - 2] = 0xFF; // TLV-block length 0xFFFF, no block behind it
    hugeBlock[hugeBlock.size() - 1] = 0xFF;
    // The alias TLV claims 0x00FF bytes inside a 7-byte block: no alias, the next item is intact.
    const Bytes whole = item("111", 7, 301, kRosterTypeContact);
    // Cuts three bytes from the fixed fields at the end, so no record can be read.
    const Bytes cutFixedFields(whole.begin(), whole.end() - 3);
    const Bytes badTlv =
        item("333", 7, 303, kRosterTypeContact, Bytes{0x01, 0x31, 0x00, 0xFF, 'B', 'o', 'b'});

    struct Case {
        const char* what;
        std::uint16_t count;
        Bytes bytes;
        std::vector<std::string> items;    ///< "name/itemId" afterwards
        std::vector<std::string> contacts; ///< UINs listed afterwards
    };
    const Case cases[] = {
        {"65535 claimed, no data", 0xFFFF, {}, {}, {}},
        {"count beyond the data", 0xFFFF, good, {"111/301"}, {"111"}},
        {"count short of the data", 1, good + contact("222", 302, kOtherTlv), {"111/301"}, {"111"}},
        {"header cut short", 2, good + Bytes{0x00, 0x03, '2'}, {"111/301"}, {"111"}},
        {"name length past the end", 2, good + hugeName, {"111/301"}, {"111"}},
        {"fixed fields cut short", 1, cutFixedFields, {}, {}},
        {"TLV block past the end", 2, good + hugeBlock, {"111/301"}, {"111"}},
        {"bad TLV inside its block", 2, badTlv + good, {"333/303", "111/301"}, {"333", "111"}},
    };
    // The replies hold no group records, so every item read ends up among the orphans, checked in
    // reply order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        ContactList contacts(dir.file("AccList.ini"));
        RosterHolder roster;
        parseRosterReply(c.count, c.bytes, roster, contacts, Settings{});
        std::vector<std::string> items;
        ASSERT_TRUE(roster.withList([&items](RosterList& list) {
            for (const RosterItem& i : list.orphans())
                items.push_back(i.name + "/" + std::to_string(i.itemId));
        }));
        EXPECT_EQ(items, c.items);
        std::vector<std::string> uins;
        for (const Contact& listed : contacts.snapshot())
            uins.push_back(listed.uin);
        EXPECT_EQ(uins, c.contacts);
    }
}

} // namespace
} // namespace velmora
