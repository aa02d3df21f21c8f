// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_form.h"

#include <limits>

namespace velmora {
namespace {

// The largest value parseWholeNumber accepts is 2147483647, the largest signed 32-bit value, held
// unsigned so it compares directly with the unsigned 64-bit running total.
constexpr std::uint32_t kLargestWholeNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view kDefaultAttempts = "10";
constexpr std::string_view kLeastAttempts = "1";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// The checks run in order, so the earlier flag wins. For example, slow and fast both set leaves
// slow only, and medium and fast both set leaves medium only.
void normaliseChatSpeed(Settings& settings) {
    if (settings.chatSpeedSlow) {
        settings.chatSpeedMedium = false;
        settings.chatSpeedFast = false;
    }
    if (settings.chatSpeedMedium) settings.chatSpeedFast = false;
    if (!settings.chatSpeedSlow && !settings.chatSpeedMedium && !settings.chatSpeedFast)
        settings.chatSpeedMedium = true;
}

SettingsForm settingsForm(const Settings& settings, std::uint16_t passwordAttemptLimit) {
    SettingsForm form;
    form.values = settings;
    // The number fields start as the decimal text of the stored values. For example, a limit of 10
    // gives "10".
    form.attempts = std::to_string(passwordAttemptLimit);
    form.reconnectPeriod = std::to_string(settings.reconnectPeriodSec);
    form.pingPeriod = std::to_string(settings.pingPeriodSec);
    form.pingTimeout = std::to_string(settings.pingTimeoutSec);
    return form;
}

std::optional<std::uint32_t> parseWholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        // The 64-bit total cannot overflow before the check below: the largest value that passed
        // is 2147483647, and 2147483647 * 10 + 9 still fits. Leading zeros are taken, so "007"
        // gives 7.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kLargestWholeNumber) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

AttemptsField readAttemptsField(std::string_view text) {
    AttemptsField field{std::string(text), std::nullopt};
    // Only a text whose first character is not a digit is replaced. "" and "x5" become "10" with
    // limit 10, but "5x" keeps its text and gets no limit.
    if (text.empty() || !isDigit(text.front())) field.text = kDefaultAttempts;
    const auto number = parseWholeNumber(field.text);
    // A number above 65535, such as "70000", keeps its text and gets no limit.
    if (!number || *number > std::numeric_limits<std::uint16_t>::max()) return field;
    // Both "0" and "000" end here.
    if (*number == 0) {
        field.text = kLeastAttempts;
        field.limit = 1;
        return field;
    }
    field.limit = static_cast<std::uint16_t>(*number);
    return field;
}

std::string invalidIntegerText(std::string_view fieldText) {
    return "'" + std::string(fieldText) + "' is not a valid integer value";
}

} // namespace velmora
