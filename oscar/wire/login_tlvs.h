// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// The sign-on exchange on channel 1 and the replies and sign-off frames on channel 4, as the
// client sends and the servers answer them.

/// The version every sign-on frame (channel 1) starts with, the servers' hellos too.
inline constexpr std::uint32_t kFlapVersion = 1;
/// A hello is the version and nothing else.
inline constexpr std::size_t kHelloSize = 4;

/// TLVs of the login frame, the login reply, the BOS cookie frame and the sign-off frame.
inline constexpr std::uint16_t kTlvUin = 0x0001;
inline constexpr std::uint16_t kTlvRoastedPassword = 0x0002;
inline constexpr std::uint16_t kTlvClientName = 0x0003;
inline constexpr std::uint16_t kTlvUrl = 0x0004;
inline constexpr std::uint16_t kTlvBosAddress = 0x0005;
inline constexpr std::uint16_t kTlvCookie = 0x0006;
inline constexpr std::uint16_t kTlvError = 0x0008;
inline constexpr std::uint16_t kTlvDisconnectReason = 0x0009;

/// TLV 9 reason: the UIN signed on from another client.
inline constexpr std::uint16_t kReasonSignedOnElsewhere = 1;

} // namespace velmora
