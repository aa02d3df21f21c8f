// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_file.h"

#include "common/atomic_file.h"
#include "common/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace velmora {
namespace {

constexpr std::size_t kBotTextMaxBytes = 1024;

// Layout of options.dat; numbers are little-endian.
constexpr std::size_t kHeaderSize = 8; // 0x00, "PT", four switch bytes, 0xFF
constexpr std::size_t kSignatureOffset = 1;
constexpr std::string_view kSignature = "PT";
constexpr std::size_t kSwitchesOffset = 3;
constexpr std::size_t kHeaderEndMarkOffset = 7;
constexpr std::size_t kIcqPasswordOffset = 8;
constexpr std::size_t kAdminPasswordOffset = 40;
constexpr std::size_t kReconnectPeriodOffset = 326;
constexpr std::size_t kPingPeriodOffset = 328;
constexpr std::size_t kPingTimeoutOffset = 330;
constexpr std::size_t kPeriodsEnd = 332;
constexpr std::size_t kGeometryOffset = 332;
constexpr std::size_t kGeometrySize = 14;
constexpr std::size_t kModeratorPasswordOffset = 346;
constexpr std::size_t kFolderLengthOffset = 378;
constexpr std::size_t kFolderOffset = 380;
constexpr std::size_t kFolderCapacity = 31;
constexpr std::size_t kAttemptLimitOffset = 411;
// A password field is a length byte and kCredentialMaxLength characters; loading reads the
// length byte and the 32 bytes after it, so a field counts as present only when those 33
// bytes are there.
constexpr std::size_t kPasswordReadSize = 33;
constexpr std::uint8_t kIcqPasswordMask = 0xC5;

static_assert(kFolderOffset + kFolderCapacity == kAttemptLimitOffset);
static_assert(kAttemptLimitOffset + 2 == kOptionsFileSize);
static_assert(kPingTimeoutOffset + 2 == kPeriodsEnd);
static_assert(kGeometryOffset + kGeometrySize == kModeratorPasswordOffset);

// The 31 switches in file order: byte 3 bit 7 first, down to byte 6 bit 1.
constexpr std::array<bool Settings::*, 31> kSwitches{
    &Settings::savePassword,
    &Settings::reconnectOnLoss,
    &Settings::saveChatHistory,
    &Settings::saveSystemHistory,
    &Settings::chatSpeedSlow,
    &Settings::botEnabled,
    &Settings::notifyExit,
    &Settings::showBannedMessages,
    &Settings::notifyAdminOfCommands,
    &Settings::fillLocalListFromServer,
    &Settings::relayPseudoCommands,
    &Settings::connectOnStart,
    &Settings::showIncomingCommands,
    &Settings::saveCommandHistory,
    &Settings::restoreWindowSize,
    &Settings::minimizeToTrayOnStart,
    &Settings::sendOnEnter,
    &Settings::relayCommandsWhenBotOff,
    &Settings::moderatorMayAlwaysLogout,
    &Settings::moderateWhenBotOff,
    &Settings::dropUnreachableFromChat,
    &Settings::autoAuthorizeNewContacts,
    &Settings::authorizeOnRequest,
    &Settings::addNewContactsToServer,
    &Settings::appendLoginHelp,
    &Settings::appendNickAndCommands,
    &Settings::autoBanPasswordGuessing,
    &Settings::showTimestamps,
    &Settings::chatSpeedMedium,
    &Settings::chatSpeedFast,
    &Settings::renameExistingContacts,
};

constexpr std::size_t switchByte(std::size_t index) { return kSwitchesOffset + index / 8; }
constexpr std::uint8_t switchMask(std::size_t index) {
    return static_cast<std::uint8_t>(0x80u >> (index % 8));
}

/// Read-only access to the file's bytes at fixed offsets; every read that would reach past
/// the end gives nothing.
class ByteView {
  public:
    explicit ByteView(std::string_view bytes) : m_bytes(bytes) {}

    [[nodiscard]] bool holds(std::size_t size) const { return m_bytes.size() >= size; }

    [[nodiscard]] std::optional<std::string_view> bytes(std::size_t offset, std::size_t n) const {
        // Written so that neither side can overflow.
        if (offset > m_bytes.size() || n > m_bytes.size() - offset) return std::nullopt;
        return m_bytes.substr(offset, n);
    }
    [[nodiscard]] std::optional<std::uint16_t> u16(std::size_t offset) const {
        const auto b = bytes(offset, 2);
        if (!b) return std::nullopt;
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>((*b)[0]) |
                                          static_cast<std::uint8_t>((*b)[1]) << 8);
    }

  private:
    std::string_view m_bytes;
};

/// The file's 413-byte image that saving patches in place.
class ByteImage {
  public:
    explicit ByteImage(std::string old) : m_bytes(std::move(old)) { m_bytes.resize(kOptionsFileSize, '\0'); }

    void putU8(std::size_t offset, std::uint8_t value) { m_bytes.at(offset) = static_cast<char>(value); }
    void putU16(std::size_t offset, std::uint16_t value) {
        putU8(offset, static_cast<std::uint8_t>(value & 0xFF));
        putU8(offset + 1, static_cast<std::uint8_t>(value >> 8));
    }
    /// `text` at `offset`, the rest of the field's `capacity` zeroed so that no tail of a
    /// longer earlier value stays behind.
    void putField(std::size_t offset, std::string_view text, std::size_t capacity, std::uint8_t mask = 0) {
        for (std::size_t i = 0; i < capacity; ++i) {
            const auto byte = i < text.size() ? static_cast<std::uint8_t>(text[i] ^ mask) : std::uint8_t{0};
            putU8(offset + i, byte);
        }
    }
    [[nodiscard]] const std::string& bytes() const { return m_bytes; }

  private:
    std::string m_bytes;
};

/// A password field (length byte at `offset`, characters after it), or nothing when the
/// file does not hold it or the length does not fit the field.
std::optional<std::string> readPasswordField(const ByteView& view, std::size_t offset) {
    const auto field = view.bytes(offset, kPasswordReadSize);
    if (!field) return std::nullopt;
    const auto length = static_cast<std::uint8_t>((*field)[0]);
    if (length > kCredentialMaxLength) return std::nullopt;
    return std::string(field->substr(1, length));
}

void readSwitches(const ByteView& view, Settings& settings) {
    const auto header = view.bytes(0, kHeaderSize);
    // Without the signature the bytes are not ours: every switch keeps its default.
    if (!header || header->substr(kSignatureOffset, kSignature.size()) != kSignature) return;
    for (std::size_t i = 0; i < kSwitches.size(); ++i)
        settings.*kSwitches[i] = (static_cast<std::uint8_t>((*header)[switchByte(i)]) & switchMask(i)) != 0;
}

std::optional<WindowGeometry> readGeometry(const ByteView& view) {
    if (!view.holds(kGeometryOffset + kGeometrySize)) return std::nullopt;
    WindowGeometry g;
    g.left = static_cast<std::int16_t>(*view.u16(kGeometryOffset));
    g.top = static_cast<std::int16_t>(*view.u16(kGeometryOffset + 2));
    g.width = *view.u16(kGeometryOffset + 4);
    g.height = *view.u16(kGeometryOffset + 6);
    g.dockedWidth = *view.u16(kGeometryOffset + 8);
    g.dockedHeight = *view.u16(kGeometryOffset + 10);
    g.maximised = *view.u16(kGeometryOffset + 12) == 1;
    return g;
}

/// The stored folder name, when it is a valid one.
std::optional<std::string> readFolderName(const ByteView& view) {
    const auto length = view.u16(kFolderLengthOffset);
    if (!length || *length > kFolderCapacity) return std::nullopt;
    const auto name = view.bytes(kFolderOffset, *length);
    if (!name || !isValidContactFolderName(*name)) return std::nullopt;
    return std::string(*name);
}

/// A bot text: at most its first 1024 bytes, up to a zero byte; nothing when unreadable.
std::optional<std::string> readBotText(const std::filesystem::path& path) {
    auto text = readWholeFile(path, kBotTextMaxBytes);
    if (!text) return std::nullopt;
    text->resize(std::min(text->size(), text->find('\0')));
    return text;
}

std::string readOptionsFile(const std::filesystem::path& folder) {
    // Nothing past the last field is used, so a huge file costs no more than a whole one.
    return readWholeFile(folder / kOptionsFileName, kOptionsFileSize).value_or(std::string());
}

} // namespace

void repairPeriods(std::uint16_t& reconnectSec, std::uint16_t& pingSec, std::uint16_t& timeoutSec) {
    // A period of 1 s would leave a timeout of 0 s, so it is raised to 2 s first.
    if (pingSec == 1) pingSec = 2;
    if (pingSec == 0) {
        pingSec = 180;
        timeoutSec = 120;
    }
    if (timeoutSec == 0) timeoutSec = 120;
    if (timeoutSec >= pingSec) timeoutSec = static_cast<std::uint16_t>(pingSec - 1);
    if (reconnectSec == 0) reconnectSec = 30;
}

bool isValidContactFolderName(std::string_view name) {
    const auto isLatinLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The field of options.dat holds 31: a 32nd character would be the attempt limit's first byte.
    return !name.empty() && name.size() <= kFolderCapacity &&
           std::all_of(name.begin(), name.end(), isLatinLetter);
}

LoadedSettings loadSettings(const std::filesystem::path& folder) {
    const std::string file = readOptionsFile(folder);
    const ByteView view(file);
    LoadedSettings loaded;
    Settings& s = loaded.settings;

    readSwitches(view, s);
    if (!s.chatSpeedSlow && !s.chatSpeedMedium && !s.chatSpeedFast) s.chatSpeedMedium = true;

    if (auto password = readPasswordField(view, kAdminPasswordOffset)) s.adminPassword = std::move(*password);
    if (auto password = readPasswordField(view, kModeratorPasswordOffset))
        s.moderatorPassword = std::move(*password);

    if (auto text = readBotText(folder / kBotInfoFileName)) s.botInfoText = std::move(*text);
    if (auto text = readBotText(folder / kBotHelloFileName)) s.botHelloText = std::move(*text);

    if (view.holds(kPeriodsEnd)) {
        s.reconnectPeriodSec = *view.u16(kReconnectPeriodOffset);
        s.pingPeriodSec = *view.u16(kPingPeriodOffset);
        s.pingTimeoutSec = *view.u16(kPingTimeoutOffset);
    }
    repairPeriods(s.reconnectPeriodSec, s.pingPeriodSec, s.pingTimeoutSec);

    if (s.restoreWindowSize) loaded.geometry = readGeometry(view);
    if (auto name = readFolderName(view)) s.contactFolderName = std::move(*name);
    loaded.passwordAttemptLimit = view.u16(kAttemptLimitOffset);
    return loaded;
}

bool saveSettings(const std::filesystem::path& folder, const Settings& settings, std::string_view icqPassword,
                  std::uint16_t passwordAttemptLimit, const WindowGeometry& geometry, ConsolePort& console) {
    ByteImage image(readOptionsFile(folder));

    image.putU8(0, 0x00);
    image.putU8(kSignatureOffset, static_cast<std::uint8_t>(kSignature[0]));
    image.putU8(kSignatureOffset + 1, static_cast<std::uint8_t>(kSignature[1]));
    std::array<std::uint8_t, 4> switches{};
    for (std::size_t i = 0; i < kSwitches.size(); ++i)
        if (settings.*kSwitches[i]) switches[switchByte(i) - kSwitchesOffset] |= switchMask(i);
    for (std::size_t i = 0; i < switches.size(); ++i)
        image.putU8(kSwitchesOffset + i, switches[i]);
    image.putU8(kHeaderEndMarkOffset, 0xFF);

    // A password that does not fit would come back cut and fail the next login, so it is
    // not stored at all; with saving switched off no earlier password stays behind.
    const bool storePassword = settings.savePassword && icqPassword.size() <= kCredentialMaxLength;
    const std::string_view stored = storePassword ? icqPassword : std::string_view();
    image.putU8(kIcqPasswordOffset, static_cast<std::uint8_t>(stored.size()));
    image.putField(kIcqPasswordOffset + 1, stored, kCredentialMaxLength, kIcqPasswordMask);

    const auto putPassword = [&image](std::size_t offset, std::string_view password) {
        password = password.substr(0, kCredentialMaxLength);
        image.putU8(offset, static_cast<std::uint8_t>(password.size()));
        image.putField(offset + 1, password, kCredentialMaxLength);
    };
    putPassword(kAdminPasswordOffset, settings.adminPassword);
    putPassword(kModeratorPasswordOffset, settings.moderatorPassword);

    // The same repairs as loading: a plain "timeout = period - 1" would wrap to 65535 for a
    // period of 0.
    std::uint16_t reconnectSec = settings.reconnectPeriodSec;
    std::uint16_t pingSec = settings.pingPeriodSec;
    std::uint16_t timeoutSec = settings.pingTimeoutSec;
    repairPeriods(reconnectSec, pingSec, timeoutSec);
    image.putU16(kReconnectPeriodOffset, reconnectSec);
    image.putU16(kPingPeriodOffset, pingSec);
    image.putU16(kPingTimeoutOffset, timeoutSec);

    image.putU16(kGeometryOffset, static_cast<std::uint16_t>(geometry.left));
    image.putU16(kGeometryOffset + 2, static_cast<std::uint16_t>(geometry.top));
    image.putU16(kGeometryOffset + 4, geometry.width);
    image.putU16(kGeometryOffset + 6, geometry.height);
    image.putU16(kGeometryOffset + 8, geometry.dockedWidth);
    image.putU16(kGeometryOffset + 10, geometry.dockedHeight);
    image.putU16(kGeometryOffset + 12, geometry.maximised ? 1 : 0);

    // The field ends where the attempt limit begins, so a longer name is cut to fit.
    const auto folderName = std::string_view(settings.contactFolderName).substr(0, kFolderCapacity);
    image.putU16(kFolderLengthOffset, static_cast<std::uint16_t>(folderName.size()));
    image.putField(kFolderOffset, folderName, kFolderCapacity);
    image.putU16(kAttemptLimitOffset, passwordAttemptLimit);

    // The file holds the ICQ password and both chat passwords, and the XOR hides nothing.
    if (!writeFileAtomically(folder / kOptionsFileName, image.bytes(), FileAttributes::HiddenSystem,
                             FileAccess::OwnerOnly)) {
        console.showMessage(cp1251::fromUtf8("Невозможно сохранить настройки. Файл недоступен."),
                            cp1251::fromUtf8("Ошибка"), MessageIcon::Error);
        return false;
    }
    // A bot text that cannot be written keeps its old file; that is not worth a message.
    static_cast<void>(writeFileAtomically(folder / kBotInfoFileName, settings.botInfoText));
    static_cast<void>(writeFileAtomically(folder / kBotHelloFileName, settings.botHelloText));
    return true;
}

StoredIcqPassword readStoredIcqPassword(const std::filesystem::path& folder) {
    const std::string file = readOptionsFile(folder);
    const ByteView view(file);
    StoredIcqPassword stored;
    stored.fileReachesPasswordField = view.holds(kIcqPasswordOffset + 1);
    // The field is bytes 8 to 39: a length byte and 31 scrambled characters.
    const auto field = view.bytes(kIcqPasswordOffset, 1 + kCredentialMaxLength);
    if (!field) return stored;
    const auto length = static_cast<std::uint8_t>((*field)[0]);
    if (length > kCredentialMaxLength) return stored;
    for (char c : field->substr(1, length))
        stored.password.push_back(static_cast<char>(static_cast<std::uint8_t>(c) ^ kIcqPasswordMask));
    return stored;
}

} // namespace velmora
