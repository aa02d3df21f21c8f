// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace velmora {

/// File attributes a newly written file gets. Only Windows has them; elsewhere every file is
/// written as a normal one.
enum class FileAttributes {
    /// An ordinary file.
    Normal,
    /// Hidden and system, as the settings file is kept on Windows.
    HiddenSystem,
};

/// A file created for writing through this object alone. On Windows it is not shared: no
/// other handle, of this process or another, can open it until it is closed. Other systems
/// have no such mode, and the file is opened as usual there.
class ExclusiveFile {
public:
    /// Creates the file, or empties the file of that name; isOpen() tells whether it could.
    ExclusiveFile(const std::filesystem::path& path, FileAttributes attributes);
    /// Closes the file if close() has not.
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    [[nodiscard]] bool isOpen() const;
    /// Appends all of `bytes`; false when the file is not open or the system took less.
    [[nodiscard]] bool write(std::string_view bytes);
    /// Hands the content to the system and closes the file; false when the file was not open
    /// or that failed.
    [[nodiscard]] bool close();

private:
#ifdef _WIN32
    void* m_handle; // the Windows file handle; INVALID_HANDLE_VALUE when closed
#else
    std::FILE* m_file = nullptr;
#endif
};

} // namespace velmora
