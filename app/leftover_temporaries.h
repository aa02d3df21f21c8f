// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace velmora {

/// Removes from `folder` the temporary files that a replacement of one of the program's
/// files (options.dat, BotInfo.txt, BotHello.txt, AccList.ini, banfile.txt, Commands.ini)
/// left behind when the program was killed in the middle of it. Nothing else is touched.
void removeLeftoverTemporaries(const std::filesystem::path& folder);

} // namespace velmora
