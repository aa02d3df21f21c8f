// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/open_file.h"

#include <string>

namespace velmora {

// On Windows, widens the ASCII mode byte by byte and calls _wfopen with the UTF-16 path;
// elsewhere, calls std::fopen with the native path.
std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::string narrowMode(mode);
    const std::wstring wideMode(narrowMode.begin(), narrowMode.end()); // modes are ASCII
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

} // namespace velmora
