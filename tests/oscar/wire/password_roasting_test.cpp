// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/password_roasting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PasswordRoasting, XorsWithTheKeyAndRepeatsItAfterSixteenBytes) {
    // 'a' ^ F3, 'b' ^ 26, 'c' ^ 81
    EXPECT_EQ(roastPassword("abc"), (Bytes{0x92, 0x44, 0xE2}));

    // Zero bytes show the key itself; byte 16 starts over at the key's first byte.
    const Bytes key{0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                    0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};
    Bytes expected = key;
    expected.push_back(key[0]);
    expected.push_back(key[1]);
    EXPECT_EQ(roastPassword(std::string(18, '\0')), expected);

    EXPECT_TRUE(roastPassword("").empty());
}

TEST(PasswordRoasting, RoastingTwiceGivesThePasswordBack) {
    const std::string password = "a longer password, 32 characters";
    const auto roasted = roastPassword(password);
    const auto back = roastPassword(std::string(roasted.begin(), roasted.end()));
    EXPECT_EQ(std::string(back.begin(), back.end()), password);
}

} // namespace
} // namespace velmora
