// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data_dir.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmora {
namespace {

/// Whether the folder may be listed, read and written; errno tells why not. Asking the system
/// instead of reading the mode bits also covers read-only mounts, which stop root too.
bool mayReadAndWrite(const std::filesystem::path& folder) {
#ifdef _WIN32
    return _waccess(folder.c_str(), 06) == 0;
#else
    return access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
#endif
}

} // namespace

DataDirCheck checkDataDir(const std::filesystem::path& requested) {
    std::error_code error;
    const std::filesystem::path folder = requested.empty() ? std::filesystem::current_path(error)
                                                           : std::filesystem::absolute(requested, error);
    if (error) return {requested, "cannot be resolved: " + error.message()};

    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    // A path that runs through a file (ENOTDIR) cannot exist either.
    if (status.type() == std::filesystem::file_type::not_found || error == std::errc::not_a_directory)
        return {folder, "does not exist"};
    if (error) return {folder, "cannot be examined: " + error.message()};
    if (status.type() != std::filesystem::file_type::directory) return {folder, "is not a folder"};
    if (!mayReadAndWrite(folder)) return {folder, std::string("is not writable: ") + std::strerror(errno)};
    return {folder, {}};
}

} // namespace velmora
