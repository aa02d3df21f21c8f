// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/login.h"

#include "common/cp1251.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/login_tlvs.h"
#include "oscar/wire/password_roasting.h"
#include "oscar/wire/tlv.h"
#include "oscar/wire/wire_text.h"

#include <algorithm>
#include <charconv>

namespace velmora {

namespace {

// Login frame TLVs.
constexpr std::uint16_t kTlvClientId = 0x0016;
constexpr std::uint16_t kTlvVersionMajor = 0x0017;
constexpr std::uint16_t kTlvVersionMinor = 0x0018;
constexpr std::uint16_t kTlvVersionLesser = 0x0019;
constexpr std::uint16_t kTlvVersionBuild = 0x001A;
constexpr std::uint16_t kTlvDistribution = 0x0014;
constexpr std::uint16_t kTlvLanguage = 0x000F;
constexpr std::uint16_t kTlvCountry = 0x000E;
// One two-letter value fills both the language TLV and the country TLV.
constexpr std::string_view kClientName = "Quendal";
constexpr std::string_view kLanguageAndCountry = "ru";

// The split result of a BOS address; one that splitBosAddress returns always has a nonzero port.
struct BosTarget {
    std::string host;
    std::uint16_t port = 0;
};

/// Host and port of "host:port". Nothing when the address is empty, has no ":" or a port
/// that is not a number from 1 to 65535: connecting there could only fail.
std::optional<BosTarget> splitBosAddress(std::string_view address) {
    // The first colon splits host from port; a colon at the front leaves no host, and an empty
    // address has no colon at all.
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view portText = address.substr(colon + 1);
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0) return std::nullopt;
    return BosTarget{std::string(address.substr(0, colon)), port};
}

} // namespace

std::string capCredential(std::string_view text) {
    return std::string(text.substr(0, std::min(text.size(), kCredentialMaxLength)));
}

std::optional<std::uint32_t> parseServerHello(std::span<const std::uint8_t> payload) {
    // Length alone tells the hello from a login reply on the same channel; the version is its
    // first four bytes.
    if (payload.size() != kHelloSize) return std::nullopt;
    ByteReader reader(payload);
    return reader.readU32();
}

OutgoingPacket buildLoginFrame(PacketBuilder& builder, std::string_view uin, std::string_view password) {
    auto packet = builder.beginPacket(FlapChannel::SignOn);
    if (!packet) return packet;
    // The password goes out only in roasted form, never as plain text.
    packet.putU32(kFlapVersion);
    packet.putTlvBytes(kTlvUin, uin);
    packet.putTlvBytes(kTlvRoastedPassword, roastPassword(password));
    packet.putTlvBytes(kTlvClientName, kClientName);
    packet.putTlvU16(kTlvClientId, 0x010A);
    packet.putTlvU16(kTlvVersionMajor, 6);
    packet.putTlvU16(kTlvVersionMinor, 5);
    packet.putTlvU16(kTlvVersionLesser, 0);
    packet.putTlvU16(kTlvVersionBuild, 0x041A);
    packet.putTlvU32(kTlvDistribution, 0);
    packet.putTlvBytes(kTlvLanguage, kLanguageAndCountry);
    packet.putTlvBytes(kTlvCountry, kLanguageAndCountry);
    return packet;
}

OutgoingPacket buildCookieFrame(PacketBuilder& builder, std::span<const std::uint8_t> cookie) {
    // The cookie is cut or padded to exactly kAuthCookieSize bytes: a 200-byte cookie gets 56 zero
    // bytes after it, and a 300-byte one loses its last 44.
    std::vector<std::uint8_t> fixed(kAuthCookieSize, 0);
    std::copy_n(cookie.begin(), std::min(cookie.size(), kAuthCookieSize), fixed.begin());
    auto packet = builder.beginPacket(FlapChannel::SignOn);
    if (!packet) return packet;
    packet.putU32(kFlapVersion);
    packet.putTlvBytes(kTlvCookie, fixed);
    return packet;
}

std::string loginErrorText(std::uint16_t code) {
    // Each listed code maps to a fixed console text, and pairs such as 4 and 5 share one; any
    // other code gets the generic text.
    switch (code) {
    case 1:
        return cp1251::fromUtf8("Неверный UIN!");
    case 4:
    case 5:
        return cp1251::fromUtf8("Неверный пароль!");
    case 7:
    case 8:
        return cp1251::fromUtf8("Такой UIN не зарегистрирован!");
    case 0x16:
    case 0x17:
        return cp1251::fromUtf8("Слишком много соединений с одного ip!");
    case 0x18:
        return cp1251::fromUtf8("Превышен лимит подключений!");
    case 0x1B:
        return cp1251::fromUtf8("Обновлен протокол ICQ! Установите самую последнюю версию Velmora.");
    case 0x1D:
    case 0x1E:
        return cp1251::fromUtf8("Соединение невозможно. Повторите попытку позже.");
    default:
        return cp1251::fromUtf8("Неизвестная ошибка подключения.");
    }
}

LoginReply evaluateLoginReply(std::span<const std::uint8_t> payload, bool bosStage, std::string_view ownUin) {
    LoginReply reply;
    // A later cookie TLV that fits replaces an earlier one; a later BOS address TLV replaces the
    // earlier address, and an address that is too long leaves it empty.
    std::optional<std::vector<std::uint8_t>> cookie;
    std::string bosAddress;
    TlvRun run{ByteReader(payload)};
    // A TLV that runs past the payload ends the walk; what came before it still counts.
    while (const auto tlv = run.next()) {
        // TLV 9 is read on both connections; a reason other than signed-on-elsewhere, or a value
        // too short to hold a reason, only writes its line and the walk goes on.
        if (tlv->type == kTlvDisconnectReason) {
            reply.lines.push_back({cp1251::fromUtf8("Соединение прервано сервером."), false});
            ByteReader reason = tlv->reader();
            if (reason.readU16() == kReasonSignedOnElsewhere) {
                reply.lines.push_back({cp1251::fromUtf8("Этот UIN используется другим клиентом."), false});
                // The session stops here; a BOS connection after that would undo the stop.
                reply.verdict = LoginVerdict::SignedOnElsewhere;
                return reply;
            }
            continue;
        }
        // On the BOS connection everything but TLV 9 is ignored, so the verdict stays NoCookie.
        if (bosStage) continue;
        switch (tlv->type) {
        case kTlvUin:
            // Only a reply for our own UIN, in full, may lead on to the BOS server.
            if (asText(tlv->value) != ownUin) {
                // Lines written so far stay in the reply; a cookie already seen is not passed on.
                reply.verdict = LoginVerdict::ForeignUin;
                return reply;
            }
            break;
        case kTlvUrl:
            reply.lines.push_back(
                {cp1251::fromUtf8("Получен URL: ") + std::string(asText(tlv->value)), true});
            break;
        case kTlvBosAddress:
            // An address that does not fit its buffer is dropped rather than cut into a wrong one.
            bosAddress =
                tlv->value.size() <= kBosAddressMaxLength ? std::string(asText(tlv->value)) : std::string();
            break;
        case kTlvCookie:
            if (tlv->value.size() <= kAuthCookieSize) cookie.emplace(tlv->value.begin(), tlv->value.end());
            break;
        case kTlvError: {
            ByteReader code = tlv->reader();
            // Only a 2-byte value holds a code, which is what lets readU16 be dereferenced, and
            // only then is the button reset; either way the walk ends with LoginError.
            if (tlv->value.size() == 2) {
                reply.resetButton = true;
                reply.lines.push_back({loginErrorText(*code.readU16()), false});
            } else {
                reply.lines.push_back({cp1251::fromUtf8("Неизвестная ошибка подключения."), false});
            }
            reply.verdict = LoginVerdict::LoginError;
            return reply;
        }
        default:
            break;
        }
    }
    // Without a usable cookie the verdict stays NoCookie, whatever address arrived; the collected
    // lines are still returned.
    if (!cookie) return reply;
    // The address buffer is a C string: a NUL inside the value ends it.
    bosAddress.resize(std::min(bosAddress.size(), bosAddress.find('\0')));
    const auto target = splitBosAddress(bosAddress);
    // An address emptied above as too long fails here too, ending in BadBosAddress with an empty
    // address in its line.
    if (!target) {
        reply.lines.push_back({cp1251::fromUtf8("Неверный адрес сервера: ") + bosAddress, false});
        reply.verdict = LoginVerdict::BadBosAddress;
        return reply;
    }
    reply.lines.push_back({cp1251::fromUtf8("Попробуем соединиться с сервером..."), false});
    reply.verdict = LoginVerdict::ConnectBos;
    // The cookie moves into the reply only on ConnectBos; every other verdict leaves reply.cookie
    // empty.
    reply.cookie = std::move(*cookie);
    reply.bosHost = target->host;
    reply.bosPort = target->port;
    return reply;
}

} // namespace velmora
