// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/folder_sync.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velmora {

#ifdef _WIN32

// Windows has no cheap way to do this: opening a folder handle needs backup semantics, and
// flushing one is refused on many versions. The rename is left to the file system's journal
// (waiting for it would take MoveFileEx with MOVEFILE_WRITE_THROUGH, which
// std::filesystem::rename does not ask for).
void syncFolder(const std::filesystem::path&) {}

#else

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

#endif

} // namespace velmora
