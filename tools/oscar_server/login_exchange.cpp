// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/login_exchange.h"

#include "oscar/wire/login_tlvs.h"
#include "oscar/wire/password_roasting.h"
#include "oscar/wire/tlv.h"
#include "tools/link/payload_writer.h"

#include <algorithm>

namespace velmora {

// The version has to equal kFlapVersion. When a TLV type appears twice, the later value replaces
// the earlier one. A request without TLV 1 keeps an empty UIN, which checkLogin refuses.
std::optional<LoginRequest> parseLoginRequest(std::span<const std::uint8_t> payload) {
    ByteReader reader(payload);
    const auto version = reader.readU32();
    if (!version || *version != kFlapVersion) return std::nullopt;
    TlvRun run(reader);
    LoginRequest request;
    while (const auto tlv = run.next()) {
        if (tlv->type == kTlvUin) request.uin.assign(tlv->value.begin(), tlv->value.end());
        if (tlv->type == kTlvRoastedPassword) request.roasted.emplace(tlv->value.begin(), tlv->value.end());
    }
    // One TLV running past the payload rejects the whole request, even when the UIN was already
    // read.
    if (run.malformed()) return std::nullopt;
    return request;
}

// The checks run in a fixed order: a malformed UIN gives 1 before any account lookup, a valid UIN
// without an account gives 7, and a missing TLV 2 gives 5 even for a known account.
std::optional<LoginError> checkLogin(const AccountBook& accounts, const LoginRequest& request) {
    if (!isValidUin(request.uin)) return LoginError::InvalidUin;
    const ServerAccount* account = accounts.find(request.uin);
    if (account == nullptr) return LoginError::UnknownUin;
    if (!request.roasted) return LoginError::WrongPassword;
    // Roasting is its own inverse: roasting what came gives the password that was typed.
    const std::string_view roasted(reinterpret_cast<const char*>(request.roasted->data()),
                                   request.roasted->size());
    const std::vector<std::uint8_t> typed = roastPassword(roasted);
    // The four-iterator equal also compares lengths, so a typed password that is only a prefix of
    // the stored one does not match.
    if (!std::equal(typed.begin(), typed.end(), account->password.begin(), account->password.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        return LoginError::WrongPassword;
    return std::nullopt;
}

std::vector<std::uint8_t> encodeLoginAccepted(std::string_view uin, std::string_view bosAddress,
                                              std::span<const std::uint8_t> cookie) {
    PayloadWriter out;
    // The TLVs are written in the order 1, 5, 6; the cookie goes out as the bytes issued.
    out.putTlvBytes(kTlvUin, uin);
    out.putTlvBytes(kTlvBosAddress, bosAddress);
    out.putTlvBytes(kTlvCookie, cookie);
    return out.take();
}

std::vector<std::uint8_t> encodeLoginRefused(std::string_view uin, LoginError error) {
    PayloadWriter out;
    if (isValidUin(uin)) out.putTlvBytes(kTlvUin, uin); // anything else the client sent is not echoed
    // The error code goes out as a 16-bit TLV 8, with the enum's value as the number.
    out.putTlvU16(kTlvError, static_cast<std::uint16_t>(error));
    return out.take();
}

} // namespace velmora
