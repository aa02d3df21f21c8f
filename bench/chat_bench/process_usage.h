// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

/// CPU time a process has used so far, user plus system, all threads (Linux /proc/<pid>/stat).
[[nodiscard]] std::optional<double> readCpuSeconds(std::int64_t pid);

/// CPU time the process's live threads have used so far, from the scheduler's nanosecond
/// accounting (Linux /proc/<pid>/task/*/schedstat); threads that have ended are not counted.
[[nodiscard]] std::optional<double> readThreadCpuSeconds(std::int64_t pid);

/// The process's peak resident memory in KiB (VmHWM of /proc/<pid>/status).
[[nodiscard]] std::optional<std::uint64_t> readPeakResidentKib(std::int64_t pid);

/// The granularity of `readCpuSeconds`: one clock tick, usually 10 ms.
[[nodiscard]] double cpuTickSeconds();

} // namespace velmora
