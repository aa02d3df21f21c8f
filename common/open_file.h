// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <filesystem>

namespace velmora {

/// std::fopen for a path of any characters. On Windows the name goes to the system in UTF-16:
/// a narrow name would be read in the ANSI code page, which does not hold every name (a
/// Cyrillic folder on a system with another code page). Null when the file cannot be opened.
[[nodiscard]] std::FILE* openFile(const std::filesystem::path& path, const char* mode);

} // namespace velmora
