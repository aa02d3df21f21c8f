// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"

#include "common/exclusive_file.h"
#include "common/folder_sync.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace velmora {

namespace {

/// The permissions of a file written with `access` over `path`: nothing special for Default;
/// for OwnerOnly read and write for the owner, without whatever the old file denied its owner
/// (a file kept read-only stays so).
std::optional<std::filesystem::perms> permissionsFor(const std::filesystem::path& path, FileAccess access) {
    using std::filesystem::perms;
    if (access == FileAccess::Default) return std::nullopt;
    perms allowed = perms::owner_read | perms::owner_write;
    std::error_code missing;
    const std::filesystem::file_status old = std::filesystem::status(path, missing);
    if (!missing && std::filesystem::is_regular_file(old)) allowed &= old.permissions();
    return allowed;
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

std::filesystem::path temporaryFileOf(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    return temp;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAttributes attributes,
                         FileAccess access) {
    const std::filesystem::path temp = temporaryFileOf(path);
    ExclusiveFile out(temp, attributes, permissionsFor(path, access));
    if (!out.isOpen()) return false;
    // Synced before the rename: otherwise a power cut can leave the new name on an empty file.
    const bool written = out.write(bytes) && out.sync();
    if (!out.close() || !written) {
        removeQuietly(temp);
        return false;
    }
    // Replaces an existing file on Windows too (MoveFileEx with MOVEFILE_REPLACE_EXISTING),
    // hidden and system ones included; it fails there while another handle has the old file
    // open without sharing it for deletion.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        removeQuietly(temp);
        return false;
    }
    // The new content is in place either way; the sync only makes the rename last.
    syncFolder(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
    return true;
}

bool removeLeftoverTemporary(const std::filesystem::path& path) {
    const std::filesystem::path temp = temporaryFileOf(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(temp, ec))) return false;
    return std::filesystem::remove(temp, ec);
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
