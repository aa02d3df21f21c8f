// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chat/command_table.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// The command table's file in the working directory.
inline constexpr std::string_view kCommandsFileName = "Commands.ini";

/// Overlays `table` with the file's sections "Name", "Param", "About" and "Rights" for
/// the ids 1 to "count" of "Meta". Rights become true only for the exact text "true". An
/// entry whose new name is empty, holds a space or clashes with another entry's name keeps
/// its name, param and about; an id without an entry changes nothing. A missing or
/// unreadable file changes nothing.
void loadCommandsFile(CommandTable& table, const std::filesystem::path& path);

/// Writes every entry under its id into the file, keeping the file's other sections and
/// keys, and "count" of "Meta". False (old file kept) when the file cannot be written.
[[nodiscard]] bool saveCommandsFile(const CommandTable& table, const std::filesystem::path& path);

/// The name and the description that Commands.ini keeps for one id.
struct StoredCommandText {
    std::uint16_t id = 0;
    std::string name;  ///< empty when the file has none
    std::string about; ///< empty when the file has none
};

/// The names and descriptions of the ids 1 to "count" of "Meta", but no further than
/// `lastId`; nothing for a missing or unreadable file. Params and rights are not read.
[[nodiscard]] std::vector<StoredCommandText> readStoredCommandTexts(const std::filesystem::path& path,
                                                                    std::uint16_t lastId);

/// The table the program starts with: the built-in commands overlaid with the file.
[[nodiscard]] CommandTable buildCommandTable(const std::filesystem::path& commandsFile);

} // namespace velmora
