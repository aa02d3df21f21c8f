// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace velmora::fuzz {

/// Stops the run with a message when a property that must hold does not.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

/// A folder of its own for file parsers, made once per process and removed at exit. It lies
/// in memory where the system offers that: on a disk, replacing a file that still holds
/// unwritten data waits for the data to be flushed, milliseconds per run.
inline const std::filesystem::path& workFolder() {
    struct Folder {
        Folder() {
            std::error_code ec;
            const std::filesystem::path memory = "/dev/shm";
            const auto base =
                std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
            path = base / ("velmora-fuzz-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

/// Writes the fuzz input as the file `name` in the work folder and returns its path.
inline std::filesystem::path writeInput(const char* name, const std::uint8_t* data, std::size_t size) {
    const auto path = workFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline bool isUin(const std::string& uin) {
    if (uin.empty() || uin.size() > 9) return false;
    for (char c : uin)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace velmora::fuzz
