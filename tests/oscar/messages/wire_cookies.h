// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/icbm_format.h"

namespace velmora::test {

// The program's two message cookies byte for byte as the wire carries them, written out here
// rather than taken from the program, so that a wrong constant there fails the tests.

/// On relayed lines and the bot's replies.
inline constexpr IcbmCookie kRelayCookieOnWire{0x40, 0x14, 0xD2, 0xE0, 0xEA, 0x09, 0x7E, 0xEB};
/// On every other outgoing message.
inline constexpr IcbmCookie kDirectCookieOnWire{0x81, 0x50, 0xD4, 0xA0, 0xBC, 0x66, 0x4A, 0xAA};

} // namespace velmora::test
