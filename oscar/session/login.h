// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"
#include "oscar/packet_builder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Stage one of the login: the login server's hello, the login frame with the credentials,
// the server's reply with a cookie and the BOS address (or an error), and the cookie frame
// that opens the BOS connection.

/// The login server; the caller reads it from its configuration.
struct LoginServer {
    std::string host = "login.icq.com";
    std::uint16_t port = 5190;
};

/// The login server's cookie; the BOS connection always presents exactly this many bytes.
inline constexpr std::size_t kAuthCookieSize = 256;
/// The BOS address ("host:port") arrives into a 48-byte buffer: 47 characters at most.
inline constexpr std::size_t kBosAddressMaxLength = 47;

/// The first `kCredentialMaxLength` characters of a UIN or password.
[[nodiscard]] std::string capCredential(std::string_view text);

/// The FLAP version of a server hello: a channel-1 payload of exactly 4 bytes. Nothing for
/// any other channel-1 payload, which is a login reply.
[[nodiscard]] std::optional<std::uint32_t> parseServerHello(std::span<const std::uint8_t> payload);

/// The login frame on channel 1, built and ready to send: version 1 and the TLVs 1 (UIN),
/// 2 (roasted password), 3, 0x16 to 0x1A, 0x14, 0x0F, 0x0E in that order. Not open when
/// packetLock stayed busy; the caller then skips it.
[[nodiscard]] OutgoingPacket buildLoginFrame(PacketBuilder& builder, std::string_view uin,
                                             std::string_view password);

/// The cookie frame on channel 1, built and ready to send: version 1 and TLV 6 with
/// `kAuthCookieSize` bytes of `cookie`, cut or padded with zeros. Not open when packetLock
/// stayed busy.
[[nodiscard]] OutgoingPacket buildCookieFrame(PacketBuilder& builder, std::span<const std::uint8_t> cookie);

/// What a login reply leads to.
enum class LoginVerdict {
    NoCookie,          ///< nothing further: no cookie came (or only TLV 9 counts on the BOS connection)
    ForeignUin,        ///< TLV 1 named another UIN: the rest of the reply was ignored, silently
    LoginError,        ///< TLV 8: its text was written; no BOS connection
    SignedOnElsewhere, ///< TLV 9 reason 1: the session is to be stopped, nothing else follows
    ConnectBos,        ///< a cookie and a usable BOS address: connect there
    BadBosAddress,     ///< a cookie, but the BOS address is missing, too long or has no port
};

/// One console line that the reply produces, in order.
struct LoginLine {
    std::string text;  ///< Windows-1251
    bool chat = false; ///< a chat console line; otherwise a system console line
};

/// The evaluation of a login reply; the session carries it out.
struct LoginReply {
    LoginVerdict verdict = LoginVerdict::NoCookie;
    std::vector<LoginLine> lines;
    /// TLV 8 with a 2-byte code also sets the main button back to "ICQ".
    bool resetButton = false;
    std::vector<std::uint8_t> cookie; ///< for ConnectBos
    std::string bosHost;              ///< for ConnectBos: the numeric address before the ":"
    std::uint16_t bosPort = 0;        ///< for ConnectBos
};

/// Walks the TLVs of a login reply (a channel-4 payload, or a channel-1 payload other than the
/// hello). On the BOS connection (`bosStage`) only TLV 9 counts. A TLV whose length runs past
/// the payload ends the walk there. A cookie longer than `kAuthCookieSize` is dropped as a
/// cookie that could not be presented intact.
[[nodiscard]] LoginReply evaluateLoginReply(std::span<const std::uint8_t> payload, bool bosStage,
                                            std::string_view ownUin);

/// The console text of a login error code (TLV 8).
[[nodiscard]] std::string loginErrorText(std::uint16_t code);

} // namespace velmora
