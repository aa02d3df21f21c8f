// SPDX-License-Identifier: GPL-3.0-or-later
// The server's wire pieces without a socket: login check, stored lists, accounts file, rate
// records and notices, message and authorization relay.
#include "common/cp1251.h"
#include "oscar/session/rate_info.h"
#include "oscar/wire/password_roasting.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/snac_ids.h"
#include "oscar/wire/tlv.h"
#include "tools/link/payload_writer.h"
#include "tools/link/rate_class_wire.h"
#include "tools/oscar_server/classic_rate_table.h"
#include "tools/oscar_server/icbm_relay.h"
#include "tools/oscar_server/login_exchange.h"
#include "tools/oscar_server/rate_notice.h"
#include "tools/oscar_server/server_accounts.h"
#include "tools/oscar_server/server_list.h"
#include "tools/scripted_user/message_codec.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Builds a login frame body: a 32-bit version, then TLV 1 for the UIN unless it is empty, TLV 2
// for the roasted password when one is given, and always TLV 3.
std::vector<std::uint8_t> loginFrame(std::uint32_t version, std::string_view uin,
                                     std::optional<std::string> password) {
    PayloadWriter out;
    out.putU32(version);
    if (!uin.empty()) out.putTlvBytes(0x0001, uin);
    if (password) out.putTlvBytes(0x0002, roastPassword(*password));
    out.putTlvBytes(0x0003, std::string_view("client"));
    return out.take();
}

// checkLogin returns nullopt for an accepted login and the error otherwise.
TEST(LoginExchange, CodesAsTheClientReadsThem) {
    AccountBook accounts;
    accounts.add(*parseAccountSpec("10001:secret:Alice"));
    struct Case {
        const char* what;
        std::string uin;
        std::optional<std::string> password;
        std::optional<LoginError> expected;
    };
    // A password prefix or a missing password TLV is a wrong password; a letter, ten digits or a
    // missing UIN TLV makes the UIN invalid; a well-formed UIN without an account is unknown.
    const Case cases[] = {
        {"right password", "10001", "secret", std::nullopt},
        {"wrong password", "10001", "Secret", LoginError::WrongPassword},
        {"password cut short", "10001", "secre", LoginError::WrongPassword},
        {"no password TLV", "10001", std::nullopt, LoginError::WrongPassword},
        {"well-formed UIN without account", "10002", "secret", LoginError::UnknownUin},
        {"UIN with a letter", "1000a", "secret", LoginError::InvalidUin},
        {"UIN of ten digits", "1234567890", "secret", LoginError::InvalidUin},
        {"no UIN TLV", "", "secret", LoginError::InvalidUin},
    };
    for (const Case& c : cases) {
        // Every one of these frames parses, so each error comes from checkLogin and not from the
        // parser.
        const auto request = parseLoginRequest(loginFrame(1, c.uin, c.password));
        ASSERT_TRUE(request) << c.what;
        EXPECT_EQ(checkLogin(accounts, *request), c.expected) << c.what;
    }
    // A version other than 1 fails at parsing.
    EXPECT_FALSE(parseLoginRequest(loginFrame(2, "10001", "secret"))) << "FLAP version 2";
    auto truncated = loginFrame(1, "10001", "secret");
    // Dropping one byte makes the value of TLV 3 run past the end of the frame.
    truncated.pop_back();
    EXPECT_FALSE(parseLoginRequest(truncated)) << "last TLV runs past the frame";
}

TEST(LoginExchange, RepliesCarryTheTlvsTheClientLooksFor) {
    // A 256-byte cookie checks that TLV 6 carries it at its full length.
    const std::vector<std::uint8_t> cookie(256, 0x5A);
    const auto accepted = encodeLoginAccepted("10001", "127.0.0.1:4000", cookie);
    const TlvRun run{ByteReader(accepted)};
    const auto address = run.find(0x0005);
    ASSERT_TRUE(address);
    EXPECT_EQ(std::string(address->value.begin(), address->value.end()), "127.0.0.1:4000");
    ASSERT_TRUE(run.find(0x0006));
    EXPECT_EQ(run.find(0x0006)->value.size(), 256U);

    // The UIN contains a control byte; it is left out of the reply while TLV 8 still carries code
    // 5.
    const auto refused = encodeLoginRefused("not a uin\x01", LoginError::WrongPassword);
    const TlvRun refusedRun{ByteReader(refused)};
    EXPECT_FALSE(refusedRun.find(0x0001)) << "an invalid UIN is not echoed";
    ByteReader code = refusedRun.find(0x0008)->reader();
    EXPECT_EQ(code.readU16(), 5);
}

TEST(ServerList, EditsAreCheckedAgainstStoredIds) {
    ServerList list;
    // Items are identified by their ids, not their names: 66666 reuses the group and item ids of
    // 55555 and is refused.
    EXPECT_EQ(list.add({"ChatList", 101, 0, kListItemGroup, {}}), ListEditResult::Ok);
    EXPECT_EQ(list.add({"55555", 101, 102, kListItemContact, {}}), ListEditResult::Ok);
    EXPECT_EQ(list.add({"66666", 101, 102, kListItemContact, {}}), ListEditResult::AlreadyExists);
    // Updating an item with stored ids replaces its TLVs; ids that are not stored give NotFound.
    EXPECT_EQ(list.update({"ChatList", 101, 0, kListItemGroup, {0x00, 0xC8, 0x00, 0x02, 0x00, 0x66}}),
              ListEditResult::Ok);
    EXPECT_EQ(list.update({"77777", 101, 999, kListItemContact, {}}), ListEditResult::NotFound);
    // One item that alone would not fit in a reply frame.
    EXPECT_EQ(list.add({std::string(ServerList::kMaxReplySize, 'x'), 5, 5, 0, {}}),
              ListEditResult::LimitReached);
    EXPECT_EQ(list.items().size(), 3U);

    PayloadWriter reply;
    // Reply layout as read here: one byte, a 16-bit item count, the items, and 4 trailing bytes
    // left outside the item run.
    list.writeReply(reply);
    ByteReader in(reply.data());
    ASSERT_TRUE(in.skip(1));
    EXPECT_EQ(in.readU16(), 3);
    // The items read back equal to the stored list and in the same order.
    const auto items = readListItems(*in.sub(in.remaining() - 4));
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, list.items());
}

TEST(ServerList, UnreadableEditIsRejectedWhole) {
    PayloadWriter item;
    writeListItem(item, {"55555", 1, 2, kListItemContact, {0x01, 0x31, 0x00, 0x01, 'A'}});
    const auto bytes = item.take();
    ASSERT_TRUE(readListItems(ByteReader(bytes)));
    // Every proper prefix of a valid item is rejected rather than read as part of one.
    for (std::size_t length = 1; length < bytes.size(); ++length)
        EXPECT_FALSE(readListItems(ByteReader(std::span(bytes).first(length)))) << "cut at " << length;
}

TEST(ServerAccounts, AccountsFileWithListsAndBadLines) {
    AccountBook book;
    const auto problems = loadAccounts("# test accounts\r\n"
                                       "10001:secret:Алиса\r\n"
                                       "10002:pw\n"
                                       "\n"
                                       "list 10001 10002\n"
                                       "list 10001 10003 Третий\n"
                                       "list 99999 10002\n"
                                       "10003\n"
                                       "abc:pw\n",
                                       book);
    ASSERT_EQ(problems.size(), 3U);
    EXPECT_NE(problems[0].find("line 7"), std::string::npos);
    EXPECT_NE(problems[2].find("line 9"), std::string::npos);
    ASSERT_NE(book.find("10001"), nullptr);
    // Nicks in the file are UTF-8 and are stored converted to Windows-1251.
    EXPECT_EQ(book.find("10001")->nick, cp1251::fromUtf8("Алиса")) << "nicks are kept in Windows-1251";
    // An account line without a nick gives an empty nick.
    EXPECT_EQ(book.find("10002")->nick, "");

    // Master group, group "General" and two contacts, each contact with its alias TLV.
    const auto& items = book.find("10001")->list.items();
    // Index 0 is the master group, 1 is General, and 2 and 3 are the contacts 10002 and 10003, in
    // the order of the list lines.
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[1].name, "General");
    EXPECT_EQ(items[1].type, kListItemGroup);
    EXPECT_EQ(items[3].name, "10003");
    // The third field of a list line becomes the contact's alias TLV, also in Windows-1251.
    const auto alias = TlvRun(ByteReader(items[3].tlvs)).find(kListTlvAlias);
    ASSERT_TRUE(alias);
    EXPECT_EQ(std::string(alias->value.begin(), alias->value.end()), cp1251::fromUtf8("Третий"));
    const auto members = TlvRun(ByteReader(items[1].tlvs)).find(kListTlvMemberIds);
    ASSERT_TRUE(members);
    // Each member id is a 16-bit value, so two ids take 4 bytes.
    EXPECT_EQ(members->value.size(), 4U) << "two member ids";
}

TEST(RateNotice, PrefixedFormReadsAsCode8WithTheRecordAt22) {
    // Class 3 is the third record of the table.
    const RateClassRecord record = classicRateTable().classes[2];
    ASSERT_EQ(record.classId, 3);
    const auto plain = encodeRateNotice({kRateCodeWarning, RateNoticeForm::Plain, record});
    const auto prefixed = encodeRateNotice({kRateCodeWarning, RateNoticeForm::Prefixed, record});

    // Read the way the program reads: flags ignored, code at 10.
    ByteReader plainIn(plain);
    const auto plainHeader = parseSnacHeader(plainIn);
    ASSERT_TRUE(plainHeader);
    EXPECT_EQ(plainHeader->id, kSnac_01_0A_RateChange);
    // The plain form has zero flags, so the code directly follows the 10-byte header and the
    // record follows the code with nothing after it.
    EXPECT_EQ(plainHeader->flags, 0);
    EXPECT_EQ(plainIn.readU16(), kRateCodeWarning);
    EXPECT_EQ(readRateClassRecord(plainIn), record);
    EXPECT_TRUE(plainIn.atEnd());

    ByteReader prefixedIn(prefixed);
    // Prefixed layout: flags 0x8000, a 2-byte length of 8 at offset 10, an 8-byte block, the real
    // code at 20 and the record at 22.
    EXPECT_EQ(parseSnacHeader(prefixedIn)->flags, 0x8000);
    EXPECT_EQ(prefixedIn.readU16(), 8) << "the block length is where the code would be";
    ByteReader at22{std::span(prefixed).subspan(22)};
    EXPECT_EQ(readRateClassRecord(at22), record);
    EXPECT_TRUE(at22.atEnd());
    ByteReader realCode{std::span(prefixed).subspan(20)};
    EXPECT_EQ(realCode.readU16(), kRateCodeWarning);
}

TEST(ClassicRateTable, AnnouncesClass3AndMapsTheMessageToIt) {
    PayloadWriter out;
    writeRateInfo(out, classicRateTable());
    ByteReader in(out.data());
    // Rate info layout: a 16-bit class count, that many records, then for each class its id, a
    // pair count and the (family, subtype) pairs.
    const auto count = in.readU16();
    ASSERT_EQ(count, 5);
    std::optional<RateClassRecord> class3;
    for (int i = 0; i < *count; ++i) {
        const auto record = readRateClassRecord(in);
        ASSERT_TRUE(record);
        if (record->classId == 3) class3 = record;
    }
    ASSERT_TRUE(class3);
    // Fields in order: id 3, window 20, clear 5100, alert 5000, limit 4000, disconnect 3000,
    // current 6000, max 6000, then two zeros.
    EXPECT_EQ(*class3, (RateClassRecord{3, 20, 5100, 5000, 4000, 3000, 6000, 6000, 0, 0}));
    std::optional<std::uint16_t> classOfMessage;
    // The class-to-SNAC groups run to the end of the data with no count of their own.
    while (!in.atEnd()) {
        const auto classId = in.readU16();
        const auto pairs = in.readU16();
        ASSERT_TRUE(pairs);
        for (int i = 0; i < *pairs; ++i) {
            const SnacId id{*in.readU16(), *in.readU16()};
            if (id == kSnac_04_06_SendMessage) classOfMessage = classId;
        }
    }
    EXPECT_EQ(classOfMessage, 3);
}

TEST(IcbmRelay, OnlyChannelsOneAndFourWithTheirMessageTlvAreRelayed) {
    const std::array<std::uint8_t, 8> cookie{};
    const auto text = encodeOutgoingMessage(cookie, 3, "10002", "hi", TextEncoding::Cp1251);
    ASSERT_TRUE(text);
    // The SNAC header is dropped because parseOutgoingIcbm reads the body only.
    auto data = std::vector<std::uint8_t>(text->begin() + kSnacHeaderSize, text->end());
    const auto parsed = parseOutgoingIcbm(data);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->recipient, "10002");
    EXPECT_EQ(parsed->messageTlvType, 2);

    auto otherChannel = data;
    // The body starts with the 8-byte cookie and then the 16-bit channel, so byte 9 is the
    // channel's low byte.
    otherChannel[9] = 2; // channel 2 (rendezvous)
    EXPECT_FALSE(parseOutgoingIcbm(otherChannel));
    auto typedWithoutTlv5 = data;
    typedWithoutTlv5[9] = 4;
    // Channel 4 must carry TLV 5, and a channel 1 body has only TLV 2.
    EXPECT_FALSE(parseOutgoingIcbm(typedWithoutTlv5));
    // Cutting the last byte makes the message unreadable, so it is rejected.
    EXPECT_FALSE(parseOutgoingIcbm(std::span(data).first(data.size() - 1)));
}

TEST(IcbmRelay, AuthorizationReplyBecomesATypedMessage) {
    PayloadWriter reply;
    reply.putScreenName("10001");
    reply.putU8(1);
    // The declared reason length of 200 runs past the 7 bytes that follow, and the reason is cut
    // to what is there.
    reply.putU16(200); // longer than what follows: cut
    reply.putBytes(std::string_view("welcome"));
    const auto parsed = parseAuthorizationReply(reply.data());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uin, "10001");
    EXPECT_TRUE(parsed->granted);
    EXPECT_EQ(parsed->reason, "welcome");

    const auto message = encodeAuthorizationMessage("10002", true, parsed->reason, 0);
    // The relayed authorization decodes as a single channel 4 message from the given UIN, with the
    // reason as its text.
    const auto decoded = decodeIncomingMessage(std::span(message).subspan(kSnacHeaderSize));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1U);
    EXPECT_EQ((*decoded)[0], (ReceivedMessage{"10002", "welcome", 4, 8}));
}

} // namespace
} // namespace velmora
