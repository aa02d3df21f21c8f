// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/login.h"

#include "common/cp1251.h"
#include "oscar/fake_packet_sink.h"
#include "oscar/messages/incoming_snac.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/tlv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::asBytes;
using test::Bytes;
using test::ByteWriter;

// The first bytes of the protocol's password roasting key.
constexpr std::uint8_t kRoast0 = 0xF3;
// Each password byte is XORed with the key byte at the same index, so these three key bytes are
// enough to roast the three-character password used below.
constexpr std::uint8_t kRoast1 = 0x26;
constexpr std::uint8_t kRoast2 = 0x81;

// Drops the six FLAP header bytes (start byte, channel, two-byte sequence, two-byte length) so a
// test compares only the frame payload.
Bytes payloadOf(const test::FakePacketSink::Entry& entry) {
    return Bytes(entry.bytes.begin() + 6, entry.bytes.end());
}

TEST(LoginFrameTest, CarriesEveryTlvInOrderWithTheRoastedPassword) {
    test::FakePacketSink sink;
    PacketBuilder builder(sink, std::chrono::milliseconds(20));
    // The builder hands back an open packet and leaves sending to the caller, which is why the
    // test sends it itself.
    auto packet = buildLoginFrame(builder, "123456", "abc");
    ASSERT_TRUE(packet.isOpen());
    // Even with a null connection, the frame lands in the fake sink, and the lines below read it
    // back.
    ASSERT_TRUE(packet.sendPacket(nullptr));

    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    // Byte 1 of the FLAP header is the channel, and a login frame must go out on channel 1.
    EXPECT_EQ(entries[0].bytes[1], 1) << "channel";
    // The payload starts with version word 1. The password TLV holds "abc" XORed with kRoast0..2.
    // All the other TLVs are constants the frame must reproduce exactly and in this order.
    const Bytes expected = ByteWriter{}
                               .u32(1)
                               .tlv(0x0001, asBytes("123456"))
                               .tlv(0x0002, {'a' ^ kRoast0, 'b' ^ kRoast1, 'c' ^ kRoast2})
                               .tlv(0x0003, asBytes("Quendal"))
                               .tlv(0x0016, {0x01, 0x0A})
                               .tlv(0x0017, {0x00, 0x06})
                               .tlv(0x0018, {0x00, 0x05})
                               .tlv(0x0019, {0x00, 0x00})
                               .tlv(0x001A, {0x04, 0x1A})
                               .tlv(0x0014, {0, 0, 0, 0})
                               .tlv(0x000F, asBytes("ru"))
                               .tlv(0x000E, asBytes("ru"))
                               .bytes;
    EXPECT_EQ(payloadOf(entries[0]), expected);
}

TEST(LoginFrameTest, SkippedWhilePacketLockIsBusy) {
    test::FakePacketSink sink;
    // A 1 ms wait makes the builders give up quickly while the holder below keeps the packet lock.
    PacketBuilder builder(sink, std::chrono::milliseconds(1));
    auto holder = builder.beginPacket(FlapChannel::SnacData);
    ASSERT_TRUE(holder.isOpen());
    // Both builders return a closed packet instead of blocking, so the caller can tell the frame
    // was skipped.
    EXPECT_FALSE(buildLoginFrame(builder, "1", "p").isOpen());
    EXPECT_FALSE(buildCookieFrame(builder, Bytes(4, 1)).isOpen());
}

TEST(CookieFrameTest, AlwaysPresentsTwoHundredFiftySixBytes) {
    test::FakePacketSink sink;
    PacketBuilder builder(sink, std::chrono::milliseconds(20));
    ASSERT_TRUE(buildCookieFrame(builder, Bytes{1, 2, 3}).sendPacket(nullptr));

    // A three-byte cookie is padded with 253 zeros to reach the 256 bytes the frame always
    // carries.
    Bytes cookie(256, 0);
    cookie[0] = 1;
    cookie[1] = 2;
    cookie[2] = 3;
    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(payloadOf(entries[0]), ByteWriter{}.u32(1).tlv(0x0006, cookie).bytes);
}

// Longer input is cut to its first 31 characters. Shorter input passes through unchanged.
TEST(CredentialTest, KeepsAtMostThirtyOneCharacters) {
    EXPECT_EQ(capCredential(std::string(40, 'x')), std::string(31, 'x'));
    EXPECT_EQ(capCredential("abc"), "abc");
}

// Only the payload length decides whether a hello is recognised: version 2 still parses, and
// rejecting it is left to the session. Payloads of three or five bytes give an empty result.
TEST(ServerHelloTest, OnlyAFourBytePayloadIsAHello) {
    EXPECT_EQ(parseServerHello(Bytes{0, 0, 0, 1}), 1U);
    EXPECT_EQ(parseServerHello(Bytes{0, 0, 0, 2}), 2U);
    EXPECT_FALSE(parseServerHello(Bytes{0, 0, 0}));
    EXPECT_FALSE(parseServerHello(Bytes{0, 0, 0, 1, 0}));
}

// Builds one TLV on its own, so join can combine TLVs in any order a test needs.
Bytes tlv(std::uint16_t type, const Bytes& value) { return ByteWriter{}.tlv(type, value).bytes; }
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// kUin matches the own UIN the tests pass in. kBos is a well-formed host:port. kCookie has the
// full 256 bytes. kBadPassword carries a two-byte error code 5.
const Bytes kUin = tlv(0x0001, asBytes("123456"));
const Bytes kBos = tlv(0x0005, asBytes("10.0.0.1:5191"));
const Bytes kCookie = tlv(0x0006, Bytes(256, 0xAB));
const Bytes kBadPassword = tlv(0x0008, {0x00, 0x05});

TEST(LoginReplyTest, CookieAndAddressLeadToTheBosServer) {
    const LoginReply reply = evaluateLoginReply(join({kUin, kBos, kCookie}), false, "123456");
    EXPECT_EQ(reply.verdict, LoginVerdict::ConnectBos);
    EXPECT_EQ(reply.bosHost, "10.0.0.1");
    EXPECT_EQ(reply.bosPort, 5191);
    EXPECT_EQ(reply.cookie, Bytes(256, 0xAB));
    ASSERT_EQ(reply.lines.size(), 1U);
    EXPECT_EQ(reply.lines[0].text, cp1251::fromUtf8("Попробуем соединиться с сервером..."));
}

// Placing the error TLV first, last or between the others makes no difference: any error code
// turns the verdict into LoginError and requests a button reset. Code 5 gets the same
// wrong-password text as code 4.
TEST(LoginReplyTest, ErrorCodeNeverLeadsToTheBosServerWhateverTheOrder) {
    for (const Bytes& payload :
         {join({kBadPassword, kUin, kBos, kCookie}), join({kUin, kBos, kCookie, kBadPassword}),
          join({kBos, kBadPassword, kCookie})}) {
        const LoginReply reply = evaluateLoginReply(payload, false, "123456");
        EXPECT_EQ(reply.verdict, LoginVerdict::LoginError);
        EXPECT_TRUE(reply.resetButton);
        ASSERT_EQ(reply.lines.size(), 1U);
        EXPECT_EQ(reply.lines[0].text, cp1251::fromUtf8("Неверный пароль!"));
    }
}

// Code 3 has no text of its own, so it gets the generic unknown-error line.
TEST(LoginReplyTest, ErrorCodesHaveTheirTexts) {
    const struct {
        std::uint16_t code;
        const char* text;
    } cases[] = {
        {1, "Неверный UIN!"},
        {4, "Неверный пароль!"},
        {8, "Такой UIN не зарегистрирован!"},
        {0x17, "Слишком много соединений с одного ip!"},
        {0x18, "Превышен лимит подключений!"},
        {0x1B, "Обновлен протокол ICQ! Установите самую последнюю версию Velmora."},
        {0x1E, "Соединение невозможно. Повторите попытку позже."},
        {3, "Неизвестная ошибка подключения."},
    };
    // Codes are compared after converting the expected UTF-8 text to cp1251, the encoding the
    // reply lines use.
    for (const auto& c : cases)
        EXPECT_EQ(loginErrorText(c.code), cp1251::fromUtf8(c.text)) << c.code;
}

// A three-byte error value is not read as a code. The verdict is still LoginError, but with the
// unknown text and no button reset, unlike a two-byte code.
TEST(LoginReplyTest, ErrorValueOfAnotherLengthIsUnknownAndKeepsTheButton) {
    const LoginReply reply =
        evaluateLoginReply(join({tlv(0x0008, {0, 0, 5}), kBos, kCookie}), false, "123456");
    EXPECT_EQ(reply.verdict, LoginVerdict::LoginError);
    EXPECT_FALSE(reply.resetButton);
    ASSERT_EQ(reply.lines.size(), 1U);
    EXPECT_EQ(reply.lines[0].text, cp1251::fromUtf8("Неизвестная ошибка подключения."));
}

// UINs are compared as whole strings: a shorter prefix "12345" is as foreign as a longer one, and
// a foreign UIN produces no lines at all.
TEST(LoginReplyTest, ForeignUinStopsTheReplySilently) {
    // A longer UIN that merely starts with ours is another account too.
    for (const char* uin : {"654321", "1234567", "12345"}) {
        const LoginReply reply =
            evaluateLoginReply(join({tlv(0x0001, asBytes(uin)), kBos, kCookie}), false, "123456");
        EXPECT_EQ(reply.verdict, LoginVerdict::ForeignUin) << uin;
        EXPECT_TRUE(reply.lines.empty());
    }
}

// With bosStage true, the URL, error, address and cookie TLVs are all ignored. Disconnect reason 2
// alone decides, giving NoCookie and the line saying the server dropped the connection.
TEST(LoginReplyTest, OnTheBosConnectionOnlyTheDisconnectReasonCounts) {
    const Bytes payload =
        join({tlv(0x0004, asBytes("http://x")), kBadPassword, kBos, kCookie, tlv(0x0009, {0, 2})});
    const LoginReply reply = evaluateLoginReply(payload, true, "123456");
    EXPECT_EQ(reply.verdict, LoginVerdict::NoCookie);
    EXPECT_FALSE(reply.resetButton);
    ASSERT_EQ(reply.lines.size(), 1U);
    EXPECT_EQ(reply.lines[0].text, cp1251::fromUtf8("Соединение прервано сервером."));
}

// Disconnect reason 1 gives SignedOnElsewhere with two lines in both stages, even though an
// address and cookie follow it.
TEST(LoginReplyTest, SignedOnElsewhereEndsTheReplyBeforeAnyBosConnection) {
    for (const bool bosStage : {false, true}) {
        const LoginReply reply =
            evaluateLoginReply(join({tlv(0x0009, {0, 1}), kBos, kCookie}), bosStage, "123456");
        EXPECT_EQ(reply.verdict, LoginVerdict::SignedOnElsewhere);
        ASSERT_EQ(reply.lines.size(), 2U);
        EXPECT_EQ(reply.lines[1].text, cp1251::fromUtf8("Этот UIN используется другим клиентом."));
    }
}

// The prefix is converted to cp1251, and the URL bytes are appended as received. The line is
// marked as a chat line, not a console line.
TEST(LoginReplyTest, UrlIsAChatLine) {
    const LoginReply reply = evaluateLoginReply(tlv(0x0004, asBytes("http://x")), false, "123456");
    ASSERT_EQ(reply.lines.size(), 1U);
    EXPECT_TRUE(reply.lines[0].chat);
    EXPECT_EQ(reply.lines[0].text, cp1251::fromUtf8("Получен URL: ") + "http://x");
}

// Rejected addresses: no colon, empty host, empty port, port above 65535, and a port with a
// non-digit.
TEST(LoginReplyTest, UnusableBosAddressDoesNotConnect) {
    for (const std::string& address :
         {std::string("10.0.0.1"), std::string(":5191"), std::string("10.0.0.1:"),
          std::string("10.0.0.1:99999"), std::string("10.0.0.1:51x")}) {
        const LoginReply reply =
            evaluateLoginReply(join({tlv(0x0005, asBytes(address)), kCookie}), false, "123456");
        EXPECT_EQ(reply.verdict, LoginVerdict::BadBosAddress) << address;
        ASSERT_EQ(reply.lines.size(), 1U);
        // rfind with position 0 only matches at the start, so this checks that the line begins
        // with the bad-address prefix.
        EXPECT_EQ(reply.lines[0].text.rfind(cp1251::fromUtf8("Неверный адрес сервера: "), 0), 0U);
    }
    // A reply with no address TLV at all also counts as a bad address, even with a valid cookie.
    const LoginReply missing = evaluateLoginReply(kCookie, false, "123456");
    EXPECT_EQ(missing.verdict, LoginVerdict::BadBosAddress);
}

TEST(LoginReplyTest, OversizedValuesStayOutOfTheirBuffers) {
    // A 257-byte cookie cannot be presented as the 256 bytes the BOS server expects.
    const LoginReply bigCookie =
        evaluateLoginReply(join({kBos, tlv(0x0006, Bytes(257, 1))}), false, "123456");
    EXPECT_EQ(bigCookie.verdict, LoginVerdict::NoCookie);
    // 48 characters do not fit the 47 of the address buffer.
    const std::string longAddress = std::string(43, '1') + ":5191";
    const LoginReply bigAddress =
        evaluateLoginReply(join({tlv(0x0005, asBytes(longAddress)), kCookie}), false, "123456");
    EXPECT_EQ(bigAddress.verdict, LoginVerdict::BadBosAddress);
}

TEST(LoginReplyTest, TlvRunningPastThePayloadEndsTheWalkThere) {
    // The cookie TLV claims 300 bytes but only 10 follow: the walk ends with the address read.
    const Bytes payload = join({kBos, ByteWriter{}.u16(0x0006).u16(300).raw(Bytes(10, 1)).bytes});
    EXPECT_EQ(evaluateLoginReply(payload, false, "123456").verdict, LoginVerdict::NoCookie);
    // An error TLV behind a broken one is never reached; the cookie before it still counts.
    const Bytes truncatedError = join({kBos, kCookie, ByteWriter{}.u16(0x0008).u16(2).u8(0).bytes});
    EXPECT_EQ(evaluateLoginReply(truncatedError, false, "123456").verdict, LoginVerdict::ConnectBos);
}

} // namespace
} // namespace velmora
