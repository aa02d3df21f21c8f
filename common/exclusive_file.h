// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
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
/// have no such mode; there a file of that name is removed first and a new one created, so
/// that no handle opened on the old file, and no link, reaches what is written.
class ExclusiveFile {
  public:
    /// Creates the file; isOpen() tells whether it could. On systems with permission bits,
    /// `permissions` are the file's exactly from its creation on, whatever the umask says;
    /// without them the umask decides. Windows has no such bits: there the folder's access
    /// list applies.
    ExclusiveFile(const std::filesystem::path& path, FileAttributes attributes,
                  std::optional<std::filesystem::perms> permissions = std::nullopt);
    /// Closes the file if close() has not.
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    [[nodiscard]] bool isOpen() const;
    /// Appends all of `bytes`; false when the file is not open or the system took less.
    [[nodiscard]] bool write(std::string_view bytes);
    /// Waits until what was written is on the disk, so that a power cut cannot leave the file
    /// shorter; false when the file is not open or the system reports a failure.
    [[nodiscard]] bool sync();
    /// Hands the content to the system and closes the file; false when the file was not open
    /// or that failed.
    [[nodiscard]] bool close();

  private:
#ifdef _WIN32
    void* m_handle; // the Windows file handle; INVALID_HANDLE_VALUE when closed
#else
    int m_fd = -1;
#endif
};

} // namespace velmora
