// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// An INI file held whole in memory: sections of key=value lines. Texts are bytes and pass
/// through untouched (Windows-1251 stays Windows-1251); section and key lookups ignore the
/// case of ASCII letters. Written back with CR LF line ends and no spaces around "=", keys
/// in the order they were loaded or added.
class IniFile {
  public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    /// Replaces the content with the file's; a missing or unreadable file reads as empty
    /// (false). Malformed lines are skipped.
    bool loadFile(const std::filesystem::path& path);
    /// Replaces the content with `bytes`, parsed like a file.
    void loadBytes(std::string_view bytes);

    /// The value, or `fallback` when the section or key is missing.
    [[nodiscard]] std::string value(std::string_view section, std::string_view key,
                                    std::string_view fallback = {}) const;
    /// The value as a decimal integer, or `fallback` when missing or not a whole number.
    [[nodiscard]] long intValue(std::string_view section, std::string_view key, long fallback) const;
    [[nodiscard]] bool hasKey(std::string_view section, std::string_view key) const;
    /// The keys of a section in file order (empty when the section is missing).
    [[nodiscard]] std::vector<std::string> keys(std::string_view section) const;

    void setValue(std::string_view section, std::string_view key, std::string_view value);
    void deleteKey(std::string_view section, std::string_view key);

    /// The file's bytes as they would be written.
    [[nodiscard]] std::string toBytes() const;
    /// Writes the content to `path` atomically; false (old file kept) on failure.
    [[nodiscard]] bool saveFile(const std::filesystem::path& path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace velmora
