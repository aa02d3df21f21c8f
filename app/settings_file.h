// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window_geometry.h"
#include "common/console_port.h"
#include "common/settings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kOptionsFileName = "options.dat";
inline constexpr std::string_view kBotInfoFileName = "BotInfo.txt";
inline constexpr std::string_view kBotHelloFileName = "BotHello.txt";

/// Size of options.dat as saving writes it.
inline constexpr std::size_t kOptionsFileSize = 413;

/// What loading the settings files gives: the record plus the values that belong to
/// other owners (the main window and the contact list), present only when the file holds
/// them whole.
struct LoadedSettings {
    Settings settings;
    /// Present when restoreWindowSize is on and the file reaches the geometry.
    std::optional<WindowGeometry> geometry;
    /// Present when the file reaches the attempt limit.
    std::optional<std::uint16_t> passwordAttemptLimit;
};

/// Keeps the ping timeout below the ping period and no period at zero, in this order: a
/// ping period of 0 gives 180 with timeout 120 (a period of 1 becomes 2 first, so that the
/// timeout cannot become 0); a timeout of 0 gives 120; a timeout not below the period
/// becomes period - 1; a reconnect period of 0 gives 30. Loading, saving and the settings
/// dialog's OK all repair with this.
void repairPeriods(std::uint16_t& reconnectSec, std::uint16_t& pingSec, std::uint16_t& timeoutSec);

/// Whether `name` may be the server-side group for new contacts: 1 to 31 Latin letters A to
/// Z and a to z (the 31 that options.dat holds).
[[nodiscard]] bool isValidContactFolderName(std::string_view name);

/// Reads options.dat, BotInfo.txt and BotHello.txt from `folder`. Never fails: a missing,
/// short or malformed file leaves the defaults for every field it does not hold whole.
/// The periods come back repaired (ping timeout below ping period, none of them zero).
[[nodiscard]] LoadedSettings loadSettings(const std::filesystem::path& folder);

/// Writes options.dat (413 bytes, atomically, keeping the bytes it does not own from the
/// old file; readable by its owner only) and then BotInfo.txt and BotHello.txt. The ICQ password is stored
/// only when `settings.savePassword` is on and it fits the 31-byte field; otherwise the stored password is
/// erased. The chat passwords and the folder name are cut to the 31 characters their fields hold; the periods
/// are written repaired as loading repairs them. When options.dat cannot be written, shows an error box on
/// `console`, leaves the old files untouched (the bot texts too) and returns false.
[[nodiscard]] bool saveSettings(const std::filesystem::path& folder, const Settings& settings,
                                std::string_view icqPassword, std::uint16_t passwordAttemptLimit,
                                const WindowGeometry& geometry, ConsolePort& console);

/// The bot's ICQ password as options.dat keeps it, for the own-account window.
struct StoredIcqPassword {
    /// Empty when none is stored, or the file does not hold the password field whole.
    std::string password;
    /// False when options.dat is missing or 8 bytes or shorter; savePassword is then
    /// switched off by the caller.
    bool fileReachesPasswordField = false;
};

/// Reads the stored ICQ password (bytes 8 to 39 of options.dat) from `folder`.
[[nodiscard]] StoredIcqPassword readStoredIcqPassword(const std::filesystem::path& folder);

} // namespace velmora
