// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"

#include "common/exclusive_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace velmora {

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAttributes attributes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    ExclusiveFile out(temp, attributes);
    if (!out.isOpen()) return false;
    const bool written = out.write(bytes);
    if (!out.close() || !written) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    // Replaces an existing file on Windows too (MoveFileEx with MOVEFILE_REPLACE_EXISTING),
    // hidden and system ones included; it fails there while another handle has the old file
    // open without sharing it for deletion.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // A folder opens as a stream on some systems but holds no file content.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content;
    char chunk[4096];
    while (content.size() < maxBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        content.append(chunk, std::min(got, maxBytes - content.size()));
    }
    return content;
}

} // namespace velmora
