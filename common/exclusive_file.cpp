// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/exclusive_file.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#endif

namespace velmora {

#ifdef _WIN32

ExclusiveFile::ExclusiveFile(const std::filesystem::path& path, FileAttributes attributes) {
    const DWORD flags = attributes == FileAttributes::HiddenSystem ? FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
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

bool ExclusiveFile::close() {
    if (!isOpen()) return false;
    const bool closed = CloseHandle(m_handle) != 0;
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
}

#else

ExclusiveFile::ExclusiveFile(const std::filesystem::path& path, FileAttributes)
    : m_file(std::fopen(path.c_str(), "wb")) {}

ExclusiveFile::~ExclusiveFile() {
    if (m_file) std::fclose(m_file);
}

bool ExclusiveFile::isOpen() const { return m_file != nullptr; }

bool ExclusiveFile::write(std::string_view bytes) {
    if (!m_file) return false;
    // An empty text may have no storage at all; fwrite must not be handed its null pointer.
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

bool ExclusiveFile::close() {
    if (!m_file) return false;
    const bool flushed = std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return flushed && closed;
}

#endif

} // namespace velmora
