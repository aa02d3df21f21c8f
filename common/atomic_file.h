// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/exclusive_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Replaces the file at `path` with `bytes`: they are written to a temporary file in the
/// same folder, which is then renamed over the old file, so a crash leaves either the old
/// or the new content, never half of one. The temporary file is not shared while it is
/// written (see ExclusiveFile), and the new file has `attributes`. False (and the old file
/// untouched) on failure, also on Windows while another handle holds the old file unshared.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                       FileAttributes attributes = FileAttributes::Normal);

/// The whole content of a file, or nothing when it cannot be opened. Reads at most
/// `maxBytes` bytes so that an oversized file cannot exhaust memory.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                                       std::size_t maxBytes = 16 * 1024 * 1024);

} // namespace velmora
