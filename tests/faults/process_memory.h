// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

namespace velmora::test {

/// The resident set of this process in KiB (VmRSS of /proc/self/status); nothing where the
/// system does not report it.
[[nodiscard]] inline std::optional<std::size_t> residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::size_t kib = 0;
            if (status >> kib) return kib;
            return std::nullopt;
        }
        status.ignore(4096, '\n');
    }
    return std::nullopt;
}

/// Whether the resident set follows what the process holds. Under a sanitizer it also holds
/// shadow memory and freed blocks kept back from reuse, so its growth says little there.
[[nodiscard]] constexpr bool residentSetTracksHeldMemory() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

} // namespace velmora::test
