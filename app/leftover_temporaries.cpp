// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/leftover_temporaries.h"

#include "app/settings_file.h"
#include "chat/commands_file.h"
#include "common/atomic_file.h"
#include "contacts/acc_list_file.h"
#include "contacts/ban_list.h"

#include <array>
#include <string_view>

namespace velmora {

void removeLeftoverTemporaries(const std::filesystem::path& folder) {
    // The files the program replaces whole; the history files are only appended to.
    constexpr std::array<std::string_view, 6> kReplacedFiles{kOptionsFileName,  kBotInfoFileName,
                                                             kBotHelloFileName, kAccListFileName,
                                                             kBanFileName,      kCommandsFileName};
    for (std::string_view name : kReplacedFiles)
        static_cast<void>(removeLeftoverTemporary(folder / name));
}

} // namespace velmora
