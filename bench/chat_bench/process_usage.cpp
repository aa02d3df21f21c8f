// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/chat_bench/process_usage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora {
namespace {

std::string procFile(std::int64_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

} // namespace

std::optional<double> readCpuSeconds(std::int64_t pid) {
    std::ifstream file(procFile(pid, "stat"));
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    // The command name in parentheses may hold spaces and parentheses itself: fields are
    // counted from the last ')'. After it come field 3 (state) onwards; utime and stime are
    // fields 14 and 15.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    unsigned long long userTicks = 0;
    unsigned long long systemTicks = 0;
    if (!(fields >> userTicks >> systemTicks)) return std::nullopt;
    return static_cast<double>(userTicks + systemTicks) * cpuTickSeconds();
}

std::optional<double> readThreadCpuSeconds(std::int64_t pid) {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    if (error) return std::nullopt;
    unsigned long long nanoseconds = 0;
    for (const auto& task : tasks) {
        std::ifstream file(task.path() / "schedstat");
        unsigned long long onCpu = 0;
        if (file >> onCpu) nanoseconds += onCpu; // a thread that ended meanwhile has no file
    }
    return static_cast<double>(nanoseconds) / 1e9;
}

std::optional<std::uint64_t> readPeakResidentKib(std::int64_t pid) {
    std::ifstream file(procFile(pid, "status"));
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream value(line.substr(6));
        std::uint64_t kib = 0;
        if (value >> kib) return kib;
        return std::nullopt;
    }
    return std::nullopt;
}

double cpuTickSeconds() {
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    return 1.0 / static_cast<double>(ticksPerSecond > 0 ? ticksPerSecond : 100);
}

} // namespace velmora
