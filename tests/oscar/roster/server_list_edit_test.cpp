// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/roster/server_list_edit.h"

#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/fake_packet_sink.h"
#include "oscar/messages/incoming_snac.h"
#include "oscar/packet_builder.h"
#include "oscar/roster/roster_holder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::ByteWriter;

// A stand-in address: the edit only passes the connection through to the queue.
Connection* const kConnection = reinterpret_cast<Connection*>(0x1000);

/// A whole channel-2 frame of family 0x13: FLAP header with sequence 0, SNAC header with
/// flags 0, `body`.
Bytes snacFrame(std::uint16_t subtype, std::uint32_t requestId, const Bytes& body) {
    return ByteWriter{}
        .u8(0x2A)
        .u8(0x02)
        .u16(0)
        .u16(static_cast<std::uint16_t>(10 + body.size()))
        .u16(0x0013)
        .u16(subtype)
        .u16(0)
        .u32(requestId)
        .raw(body)
        .bytes;
}

/// (subtype, request id) of every packet sent, in order.
using Sent = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

class ServerListEditTest : public ::testing::Test {
  protected:
    ServerListEditTest() { m_settings.addNewContactsToServer = true; }

    void add(const std::string& uin) {
        addContactToServerList(uin, kConnection, m_settings, m_roster, m_contacts, m_builder);
    }
    void serverHas(RosterItem item) {
        ASSERT_TRUE(m_roster.withList([&item](RosterList& list) { list.insertItem(std::move(item)); }));
    }
    Sent sent() const {
        Sent out;
        for (const auto& entry : m_sink.entries()) {
            EXPECT_EQ(entry.connection, kConnection);
            EXPECT_GE(entry.bytes.size(), 16U);
            if (entry.bytes.size() < 16) continue;
            const auto& b = entry.bytes;
            EXPECT_EQ((b[6] << 8) | b[7], 0x0013);
            out.emplace_back(static_cast<std::uint16_t>((b[8] << 8) | b[9]),
                             (std::uint32_t{b[12]} << 24) | (std::uint32_t{b[13]} << 16) |
                                 (std::uint32_t{b[14]} << 8) | b[15]);
        }
        return out;
    }
    /// The TLV 0x00C8 ids at the end of the last 13,09 sent.
    std::vector<std::uint16_t> lastMemberIds() const {
        std::vector<std::uint16_t> ids;
        for (const auto& entry : m_sink.entries()) {
            const auto& b = entry.bytes;
            if (b.size() < 16 || b[9] != 0x09) continue;
            ids.clear();
            // Name length, name, group id, item id, type, TLV-block length, then TLV 0x00C8.
            const std::size_t start = 16 + 2 + ((b[16] << 8) | b[17]) + 8 + 4;
            for (std::size_t i = start; i + 1 < b.size(); i += 2)
                ids.push_back(static_cast<std::uint16_t>((b[i] << 8) | b[i + 1]));
        }
        return ids;
    }

    test::TempDir m_dir;
    ContactList m_contacts{m_dir.file("AccList.ini")};
    test::FakePacketSink m_sink;
    PacketBuilder m_builder{m_sink, 20ms};
    RosterHolder m_roster;
    Settings m_settings;
};

TEST_F(ServerListEditTest, FirstChatContactCreatesTheGroupAndSendsTheWholeEdit) {
    serverHas({0, 0, kRosterTypeGroup, "", {}, {}});
    serverHas({101, 0, kRosterTypeGroup, "Friends", {}, {}});
    serverHas({101, 102, kRosterTypeContact, "111", "Ann", {}});

    add("12345");

    // Ids 101 and 102 are the server's: the group takes 103 (0x67), the contact 104 (0x68).
    const Bytes beginEdit = snacFrame(0x11, 11, {});
    // Name length and name, group id, item id, type, TLV-block length, TLVs.
    const Bytes addGroup =
        snacFrame(0x08, 8, ByteWriter{}.u16(8).raw("ChatList").u16(0x67).u16(0).u16(1).u16(0).bytes);
    const Bytes addContact = snacFrame(0x08, 104,
                                       ByteWriter{}
                                           .u16(5)
                                           .raw("12345")
                                           .u16(0x67)
                                           .u16(0x68)
                                           .u16(0)
                                           .u16(11)
                                           .tlv(0x0131, test::asBytes("USER104"))
                                           .bytes);
    const Bytes updateGroup = snacFrame(
        0x09, 9,
        ByteWriter{}.u16(8).raw("ChatList").u16(0x67).u16(0).u16(1).u16(6).tlv(0x00C8, {0x00, 0x68}).bytes);
    const Bytes endEdit = snacFrame(0x12, 12, {});
    const auto entries = m_sink.entries();
    ASSERT_EQ(entries.size(), 5U);
    EXPECT_EQ(entries[0].bytes, beginEdit);
    EXPECT_EQ(entries[1].bytes, addGroup);
    EXPECT_EQ(entries[2].bytes, addContact);
    EXPECT_EQ(entries[3].bytes, updateGroup);
    EXPECT_EQ(entries[4].bytes, endEdit);
    EXPECT_EQ(m_contacts.nickOf("12345"), "USER104");
}

TEST_F(ServerListEditTest, AnotherContactJoinsTheExistingGroupAndItsMemberList) {
    serverHas({0, 0, kRosterTypeGroup, "", {}, {}});
    serverHas({120, 0, kRosterTypeGroup, "ChatList", {}, {}});
    serverHas({120, 121, kRosterTypeContact, "111", "USER121", {}});

    add("222");

    EXPECT_EQ(sent(), (Sent{{0x11, 11}, {0x08, 101}, {0x09, 9}, {0x12, 12}}));
    EXPECT_EQ(lastMemberIds(), (std::vector<std::uint16_t>{121, 101}));
}

TEST_F(ServerListEditTest, SessionWithoutMasterGroupCreatesTheGroupOnce) {
    add("111");
    add("222");

    EXPECT_EQ(sent(), (Sent{{0x11, 11},
                            {0x08, 8},
                            {0x08, 102},
                            {0x09, 9},
                            {0x12, 12}, // group 101
                            {0x11, 11},
                            {0x08, 103},
                            {0x09, 9},
                            {0x12, 12}}));
    EXPECT_EQ(lastMemberIds(), (std::vector<std::uint16_t>{102, 103}));
    EXPECT_EQ(m_contacts.nickOf("222"), "USER103");
}

TEST_F(ServerListEditTest, NothingIsSentWhenThereIsNothingToAdd) {
    struct Case {
        const char* what;
        bool settingOn;
        bool listed;  ///< the local contact list holds the UIN
        bool onList;  ///< the server list holds the UIN in the group
        bool hasList; ///< the session has a list
    };
    const Case cases[] = {
        {"UIN already held by the server list", true, false, true, true},
        {"UIN already in the local list", true, true, false, true},
        {"setting off", false, false, false, true},
        {"no list between sessions", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        ContactList contacts(dir.file("AccList.ini"));
        test::FakePacketSink sink;
        PacketBuilder builder(sink, 20ms);
        RosterHolder roster;
        Settings settings;
        settings.addNewContactsToServer = c.settingOn;
        ASSERT_TRUE(roster.withList([&c](RosterList& list) {
            list.insertItem({0, 0, kRosterTypeGroup, "", {}, {}});
            list.insertItem({101, 0, kRosterTypeGroup, "ChatList", {}, {}});
            if (c.onList) list.insertItem({101, 102, kRosterTypeContact, "12345", "USER102", {}});
        }));
        if (c.listed) {
            ASSERT_EQ(contacts.add("12345", "Known"), AddResult::Added);
        }
        if (!c.hasList) roster.discard();

        addContactToServerList("12345", kConnection, settings, roster, contacts, builder);

        EXPECT_TRUE(sink.entries().empty());
        EXPECT_EQ(contacts.nickOf("12345"), c.listed ? "Known" : "");
    }
}

TEST_F(ServerListEditTest, APacketThatCannotBeBegunIsSkippedAndTheListStillChanges) {
    {
        // Another thread's packet holds packetLock for longer than the builder waits.
        OutgoingPacket busy = m_builder.beginPacket(FlapChannel::SnacData);
        ASSERT_TRUE(busy);
        add("111");
    }
    EXPECT_TRUE(m_sink.entries().empty());
    EXPECT_EQ(m_contacts.nickOf("111"), "USER102");
    add("222"); // the group is known now and is not sent again
    EXPECT_EQ(sent(), (Sent{{0x11, 11}, {0x08, 103}, {0x09, 9}, {0x12, 12}}));
}

TEST_F(ServerListEditTest, EditsStayWholeWhileAnotherThreadReplacesTheList) {
    // The main thread starts and stops sessions while the dispatcher adds contacts.
    std::thread sessions([this] {
        for (int i = 0; i < 300; ++i) {
            if (i % 2 == 0)
                m_roster.discard();
            else
                m_roster.reset();
        }
    });
    for (int i = 0; i < 300; ++i)
        add(std::to_string(1000 + i));
    sessions.join();

    // Each edit: begin, the group if it was new, the contact and the group's ids, end.
    const Sent all = sent();
    std::size_t i = 0;
    std::size_t edits = 0;
    while (i < all.size()) {
        ASSERT_EQ(all[i++], (std::pair<std::uint16_t, std::uint32_t>{0x11, 11})) << "edit " << edits;
        if (i < all.size() && all[i] == std::pair<std::uint16_t, std::uint32_t>{0x08, 8}) ++i;
        ASSERT_LT(i + 2, all.size());
        EXPECT_EQ(all[i].first, 0x08);
        EXPECT_GT(all[i++].second, 100U); // a contact's request id is its item id
        EXPECT_EQ(all[i++], (std::pair<std::uint16_t, std::uint32_t>{0x09, 9}));
        EXPECT_EQ(all[i++], (std::pair<std::uint16_t, std::uint32_t>{0x12, 12}));
        ++edits;
    }
    EXPECT_EQ(edits, m_contacts.snapshot().size());
}

} // namespace
} // namespace velmora
