// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/exclusive_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Who may read a file that writeFileAtomically writes, where files have permission bits.
enum class FileAccess {
    /// What the umask leaves, like any new file.
    Default,
    /// Its owner only (read and write), or less when the replaced file allowed less: for
    /// files that hold secrets. The temporary file is as closed from its creation on.
    OwnerOnly,
};

/// Replaces the file at `path` with `bytes`: they are written to a temporary file in the
/// same folder (temporaryFileOf), synced to the disk, and renamed over the old file; the
/// folder is synced after the rename. So a kill or a power cut leaves either the old or the
/// new content, never half of one. The temporary file is not shared while it is written (see
/// ExclusiveFile), and the new file has `attributes` and `access`. False (and the old file
/// untouched) on failure, also on Windows while another handle holds the old file unshared.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                       FileAttributes attributes = FileAttributes::Normal,
                                       FileAccess access = FileAccess::Default);

/// The temporary file writeFileAtomically writes the new content of `path` to: the same
/// name with ".tmp" appended.
[[nodiscard]] std::filesystem::path temporaryFileOf(const std::filesystem::path& path);

/// Removes the temporary file of `path` that a write cut short by a kill left behind. Only a
/// plain file of that name goes; a folder, a link or anything else stays. True when one was
/// removed.
bool removeLeftoverTemporary(const std::filesystem::path& path);

/// The whole content of a file, or nothing when it cannot be opened. Reads at most
/// `maxBytes` bytes so that an oversized file cannot exhaust memory.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                                       std::size_t maxBytes = 16 * 1024 * 1024);

} // namespace velmora
