// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace velmora {

class IniFile;

/// Name of the contact list file in the working folder.
inline constexpr std::string_view kAccListFileName = "AccList.ini";

/// AccList.ini and its lock (accListLock): every reader and writer of the file, the contact
/// list as well as the own account's `User` section, goes through `access`, which holds the
/// lock for the whole read-change-write.
class AccListFile {
  public:
    /// The usual wait for the lock.
    static constexpr std::chrono::milliseconds kDefaultWait{10000};
    /// A larger file is not read, and therefore never rewritten from a part of it.
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

    /// What became of one access.
    enum class Access {
        Done,         ///< `use` ran; the file was written when it asked for it
        LockTimedOut, ///< the lock did not come free in time; `use` did not run
        Unreadable,   ///< the file exists but cannot be read whole; `use` did not run
        WriteFailed,  ///< `use` ran but the file could not be written; the old file stands
    };

    explicit AccListFile(std::filesystem::path path, std::chrono::milliseconds wait = kDefaultWait);

    /// Loads the file under the lock (a missing file reads as empty), hands it to `use`, and
    /// writes it back atomically when `use` returns true. `use` must not access the file again.
    [[nodiscard]] Access access(const std::function<bool(IniFile&)>& use);
    /// The same with its own wait for the lock, for holders that wait less than usual.
    [[nodiscard]] Access access(const std::function<bool(IniFile&)>& use, std::chrono::milliseconds wait);

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    const std::filesystem::path m_path;
    const std::chrono::milliseconds m_wait;
    BinaryLock m_lock;
};

} // namespace velmora
