// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace velmora {

/// Waits until the folder's list of names is on the disk, so that a file renamed into it
/// stays renamed after a power cut. Best effort: a folder that cannot be opened, or a file
/// system that cannot sync folders, leaves it to the system's own write-back.
void syncFolder(const std::filesystem::path& folder);

} // namespace velmora
