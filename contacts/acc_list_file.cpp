// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/acc_list_file.h"

#include "common/atomic_file.h"
#include "contacts/ini_file.h"

#include <string>
#include <system_error>
#include <utility>

namespace velmora {

AccListFile::AccListFile(std::filesystem::path path, std::chrono::milliseconds wait)
    : m_path(std::move(path)), m_wait(wait) {}

AccListFile::Access AccListFile::access(const std::function<bool(IniFile&)>& use) {
    return access(use, m_wait);
}

AccListFile::Access AccListFile::access(const std::function<bool(IniFile&)>& use,
                                        std::chrono::milliseconds wait) {
    TimedLockGuard guard(m_lock, wait);
    if (!guard) return Access::LockTimedOut;

    // One byte more than the cap tells a file that is too large from one that just fits.
    const auto bytes = readWholeFile(m_path, kMaxBytes + 1);
    std::error_code ignored;
    // Writing back what was read of a file we could not read whole would destroy the rest.
    if (!bytes && std::filesystem::exists(m_path, ignored)) return Access::Unreadable;
    if (bytes && bytes->size() > kMaxBytes) return Access::Unreadable;

    IniFile ini;
    ini.loadBytes(bytes.value_or(std::string()));
    if (!use(ini)) return Access::Done;
    return ini.saveFile(m_path) ? Access::Done : Access::WriteFailed;
}

} // namespace velmora
