// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_form.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Five of the eight flag mixes are covered; a trace: slow off, medium on, fast on leaves only
// medium set, because slow outranks medium, medium outranks fast, and all three off falls back to
// medium.
TEST(SettingsForm, OpeningLeavesExactlyOneSpeedFlagByPrecedence) {
    struct Case {
        bool slow, medium, fast;
        ChatSpeed expected;
    };
    const std::vector<Case> cases = {
        {true, true, true, ChatSpeed::Slow},      {true, false, true, ChatSpeed::Slow},
        {false, true, true, ChatSpeed::Medium},   {false, false, true, ChatSpeed::Fast},
        {false, false, false, ChatSpeed::Medium},
    };
    for (const auto& c : cases) {
        // Each case starts from a new Settings so no flag carries over from the previous case.
        Settings s;
        s.chatSpeedSlow = c.slow;
        s.chatSpeedMedium = c.medium;
        s.chatSpeedFast = c.fast;
        normaliseChatSpeed(s);
        // Streaming the three input flags makes a failure name the case it came from.
        EXPECT_EQ(s.chatSpeedSlow, c.expected == ChatSpeed::Slow) << c.slow << c.medium << c.fast;
        EXPECT_EQ(s.chatSpeedMedium, c.expected == ChatSpeed::Medium) << c.slow << c.medium << c.fast;
        EXPECT_EQ(s.chatSpeedFast, c.expected == ChatSpeed::Fast) << c.slow << c.medium << c.fast;
    }
}

// Zero and 65535 are the edge values; the attempt count is not taken from Settings but passed to
// settingsForm as its second argument.
TEST(SettingsForm, FillingWritesTheNumbersInDecimal) {
    Settings s;
    s.reconnectPeriodSec = 0;
    s.pingPeriodSec = 65535;
    s.pingTimeoutSec = 7;
    const SettingsForm form = settingsForm(s, 3);
    EXPECT_EQ(form.attempts, "3");
    EXPECT_EQ(form.reconnectPeriod, "0");
    EXPECT_EQ(form.pingPeriod, "65535");
    EXPECT_EQ(form.pingTimeout, "7");
    // Besides the text fields, the form keeps the Settings it was filled from in its values
    // member.
    EXPECT_EQ(form.values.adminPassword, s.adminPassword);
}

// Leading zeros are accepted, but the cap is 2147483647 even though the result type is unsigned
// 32-bit, so one more is rejected; signs, spaces on either side and non-ASCII bytes all fail.
TEST(SettingsForm, WholeNumbersAreDigitsOnlyUpToTheLargestInteger) {
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {"0", 0u},
        {"0060", 60u},
        {"2147483647", 2147483647u},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1x", std::nullopt},
        {"\xB3", std::nullopt}, // a Cyrillic letter in Windows-1251
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseWholeNumber(text), expected) << text;
}

// Text that does not start with a digit turns into the default "10", and any run of zeros into
// "1". Text that starts with a digit but is no whole number, or that overflows the 16-bit limit as
// 65536 does, keeps its text and gets no limit.
TEST(SettingsForm, AttemptsFieldTakesTenForANonDigitAndOneForZero) {
    struct Case {
        std::string typed;
        std::string shown;
        std::optional<std::uint16_t> limit;
    };
    const std::vector<Case> cases = {
        {"x1", "10", 10},
        {"", "10", 10},
        {" 7", "10", 10},
        {"0", "1", 1},
        {"000", "1", 1},
        {"7", "7", 7},
        {"9999", "9999", 9999},
        // Begins with a digit but is no whole number: the text stays for the message.
        {"1x", "1x", std::nullopt},
        {"65536", "65536", std::nullopt},
    };
    for (const auto& c : cases) {
        const AttemptsField field = readAttemptsField(c.typed);
        EXPECT_EQ(field.text, c.shown) << c.typed;
        EXPECT_EQ(field.limit, c.limit) << c.typed;
    }
}

// The field text goes inside single quotes, even when it is empty.
TEST(SettingsForm, InvalidNumberMessageQuotesTheFieldText) {
    EXPECT_EQ(invalidIntegerText("6o"), "'6o' is not a valid integer value");
    EXPECT_EQ(invalidIntegerText(""), "'' is not a valid integer value");
}

} // namespace
} // namespace velmora
