// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace velmora::test {

/// A fresh empty folder per test, removed afterwards.
class TempDir {
  public:
    // Two random_device draws make the folder name under the system temp directory.
    // create_directories then makes the folder.
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("velmora-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    // Owner permissions are added back first, so a folder the test made read-only can still be
    // removed. Errors are ignored, so the destructor never throws.
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copying is deleted so that only one object removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return m_path / name; }

    // Binary mode with truncation stores the bytes exactly and replaces any earlier content.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // An empty string comes back when readWholeFile yields nothing, so a missing file reads like
    // an empty one.
    std::string read(const std::string& name) const {
        auto bytes = readWholeFile(file(name));
        return bytes ? *bytes : std::string();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  private:
    std::filesystem::path m_path;
};

} // namespace velmora::test
