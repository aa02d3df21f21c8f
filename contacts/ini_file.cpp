// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/ini_file.h"

#include "common/atomic_file.h"

// Byte mode only: no code page conversion, which also spares the UTF converter library.
#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch; this file is their one user.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <list>

namespace velmora {

struct IniFile::Impl {
    CSimpleIniA ini;
    Impl() {
        ini.SetUnicode(false); // bytes in, bytes out: no code page conversion
        ini.SetSpaces(false);  // "key=value", as the program's files are written
        ini.SetMultiKey(false);
        ini.SetMultiLine(false);
    }
};

namespace {

// SimpleIni needs zero-terminated names.
std::string z(std::string_view s) { return std::string(s); }

// SimpleIni emits the platform newline and blank lines between sections; the files hold
// CR LF line ends and no blank lines.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
        if (lineEnd > start) {
            out.append(text, start, lineEnd - start);
            out += "\r\n";
        }
        start = end + 1;
    }
    return out;
}

// The parser reads a "[name" line without its "]" as a section whose name runs on into the
// next lines, and every save then writes another stray line; such a line is no header.
void blankUnclosedSectionLines(std::string& text) {
    // The parser skips a UTF-8 byte order mark before the first line.
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size()) {
        // The parser ends a line at CR as well as at LF.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::size_t first = text.find_first_not_of(" \t", start);
        if (first < end && text[first] == '[' && text.find(']', first) >= end)
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(start),
                      text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
        start = end + 1;
    }
}

} // namespace

IniFile::IniFile() : m_impl(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

bool IniFile::loadFile(const std::filesystem::path& path) {
    const auto bytes = readWholeFile(path);
    loadBytes(bytes ? *bytes : std::string());
    return bytes.has_value();
}

void IniFile::loadBytes(std::string_view bytes) {
    m_impl->ini.Reset();
    // The parser stops at a zero byte; drop them so the lines after one still load.
    std::string text(bytes);
    std::erase(text, '\0');
    blankUnclosedSectionLines(text);
    if (!text.empty()) m_impl->ini.LoadData(text.data(), text.size());
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view fallback) const {
    const char* v = m_impl->ini.GetValue(z(section).c_str(), z(key).c_str(), nullptr);
    return v ? std::string(v) : std::string(fallback);
}

long IniFile::intValue(std::string_view section, std::string_view key, long fallback) const {
    const std::string text = value(section, key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || end == text.c_str() || *end != '\0') return fallback;
    return n;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return m_impl->ini.GetValue(z(section).c_str(), z(key).c_str(), nullptr) != nullptr;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    CSimpleIniA::TNamesDepend names;
    m_impl->ini.GetAllKeys(z(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& entry : names)
        out.emplace_back(entry.pItem);
    return out;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    m_impl->ini.SetValue(z(section).c_str(), z(key).c_str(), z(value).c_str());
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    m_impl->ini.Delete(z(section).c_str(), z(key).c_str());
}

std::string IniFile::toBytes() const {
    std::string out;
    m_impl->ini.Save(out);
    return withCrLf(out);
}

bool IniFile::saveFile(const std::filesystem::path& path) const {
    return writeFileAtomically(path, toBytes());
}

} // namespace velmora
