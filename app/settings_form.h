// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Longest bot text the dialog takes and the program keeps, in Windows-1251 bytes (a line
/// break counts as CR LF).
inline constexpr std::size_t kBotTextMaxLength = 1024;
/// Longest text of the attempts field.
inline constexpr std::size_t kAttemptsFieldMaxLength = 4;
/// Longest text of the folder field (a longer name than options.dat holds is refused on OK).
inline constexpr std::size_t kFolderFieldMaxLength = 32;

/// What the settings dialog's controls hold. Texts are Windows-1251 bytes.
struct SettingsForm {
    /// Every check box as the switch it is bound to, the selected speed as exactly one speed
    /// flag, the two bot texts (lines ending in CR LF), the two passwords and the folder name
    /// as typed. Its periods and `sendOnEnter` are not read.
    Settings values;
    std::string attempts; ///< "Количество попыток ввода пароля:"
    std::string reconnectPeriod;
    std::string pingPeriod;
    std::string pingTimeout;
};

/// Leaves exactly one speed flag set, by precedence: slow clears medium and fast, medium
/// clears fast; with none set, medium. The dialog does this to the stored settings each time
/// it opens.
void normaliseChatSpeed(Settings& settings);

/// The controls as the dialog is filled from `settings` (speed already normalised) and the
/// contact list's attempt limit.
[[nodiscard]] SettingsForm settingsForm(const Settings& settings, std::uint16_t passwordAttemptLimit);

/// A whole decimal number as the number fields take it: one or more digits 0 to 9 and
/// nothing else, at most 2147483647. Nothing for any other text.
[[nodiscard]] std::optional<std::uint32_t> parseWholeNumber(std::string_view text);

/// The attempts field as OK reads it when auto-ban is ticked.
struct AttemptsField {
    std::string text; ///< the field's text afterwards: "10" when it did not begin with a digit, "1" for 0
    std::optional<std::uint16_t> limit; ///< nothing when the text is no whole number up to 65535
};
[[nodiscard]] AttemptsField readAttemptsField(std::string_view text);

/// "'%s' is not a valid integer value" with `fieldText` in place of %s.
[[nodiscard]] std::string invalidIntegerText(std::string_view fieldText);

} // namespace velmora
