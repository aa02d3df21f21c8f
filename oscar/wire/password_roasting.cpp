// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/password_roasting.h"

#include <array>

namespace velmora {
namespace {

constexpr std::array<std::uint8_t, 16> kRoastingKey{
    0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92, 0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C,
};

} // namespace

std::vector<std::uint8_t> roastPassword(std::string_view password) {
    // Sized to the password, so an empty password gives an empty vector.
    std::vector<std::uint8_t> roasted(password.size());
    for (std::size_t i = 0; i < password.size(); ++i) {
        // The char is taken as an unsigned byte before the XOR, and the key index wraps, so byte
        // 17 uses key byte 1.
        roasted[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(password[i]) ^
                                               kRoastingKey[i % kRoastingKey.size()]);
    }
    return roasted;
}

} // namespace velmora
