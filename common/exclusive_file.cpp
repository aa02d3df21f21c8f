// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/exclusive_file.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {

#ifdef _WIN32

ExclusiveFile::ExclusiveFile(const std::filesystem::path& path, FileAttributes attributes,
                             std::optional<std::filesystem::perms>) {
    const DWORD flags = attributes == FileAttributes::HiddenSystem
                            ? FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
                            : FILE_ATTRIBUTE_NORMAL;
    // Share mode 0 keeps every other handle out while the file is written. Windows refuses to
    // recreate a hidden or system file unless the same attributes are asked for again, which
    // a file of this name left behind by an earlier write of the same kind has.
    m_handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, flags, nullptr);
}

ExclusiveFile::~ExclusiveFile() {
    if (isOpen()) CloseHandle(m_handle);
}

bool ExclusiveFile::isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

bool ExclusiveFile::write(std::string_view bytes) {
    if (!isOpen()) return false;
    // WriteFile takes at most 4 GiB at once.
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const auto size = static_cast<DWORD>(std::min(bytes.size(), kChunk));
        DWORD written = 0;
        if (!WriteFile(m_handle, bytes.data(), size, &written, nullptr) || written != size) return false;
        bytes.remove_prefix(size);
    }
    return true;
}

bool ExclusiveFile::sync() { return isOpen() && FlushFileBuffers(m_handle) != 0; }

bool ExclusiveFile::close() {
    if (!isOpen()) return false;
    const bool closed = CloseHandle(m_handle) != 0;
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
}

#else

ExclusiveFile::ExclusiveFile(const std::filesystem::path& path, FileAttributes,
                             std::optional<std::filesystem::perms> permissions) {
    // A file of this name left behind may have wider permissions and still be open in
    // another process, or be a link to somewhere else: it is removed, never written through.
    // A folder of that name stays and makes the creation below fail.
    static_cast<void>(::unlink(path.c_str()));
    const auto mode = permissions ? static_cast<mode_t>(*permissions) : mode_t{0666};
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // The umask may only have narrowed the mode asked for; the exact bits are set here,
    // before a byte is written.
    if (m_fd >= 0 && permissions && ::fchmod(m_fd, mode) != 0) {
        ::close(m_fd);
        ::unlink(path.c_str());
        m_fd = -1;
    }
}

ExclusiveFile::~ExclusiveFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool ExclusiveFile::isOpen() const { return m_fd >= 0; }

bool ExclusiveFile::write(std::string_view bytes) {
    if (m_fd < 0) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ExclusiveFile::sync() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

bool ExclusiveFile::close() {
    if (m_fd < 0) return false;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return closed;
}

#endif

} // namespace velmora
