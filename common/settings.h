// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/cp1251.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace velmora {

/// UINs and passwords (the ICQ password and both chat passwords) are kept in fields of 32
/// bytes with a terminator: at most this many characters.
inline constexpr std::size_t kCredentialMaxLength = 31;

/// The chat speed in effect; where the flags disagree, slow wins over medium over fast.
enum class ChatSpeed { Slow, Medium, Fast };

/// The program's options, with their defaults. Texts are Windows-1251 bytes.
struct Settings {
    bool savePassword = false;
    bool reconnectOnLoss = true;
    bool saveChatHistory = true;
    bool saveSystemHistory = false;
    bool chatSpeedSlow = false;
    bool botEnabled = false;
    bool notifyExit = true;
    bool showBannedMessages = true;
    bool notifyAdminOfCommands = true;
    bool fillLocalListFromServer = true;
    bool relayPseudoCommands = true;
    bool connectOnStart = false;
    bool showIncomingCommands = true;
    bool saveCommandHistory = true;
    bool restoreWindowSize = true;
    bool minimizeToTrayOnStart = false;
    bool sendOnEnter = false;
    bool relayCommandsWhenBotOff = true;
    bool moderatorMayAlwaysLogout = true;
    bool moderateWhenBotOff = false;
    bool dropUnreachableFromChat = true;
    bool autoAuthorizeNewContacts = false;
    bool authorizeOnRequest = false;
    bool addNewContactsToServer = false;
    bool appendLoginHelp = true;
    bool appendNickAndCommands = true;
    bool autoBanPasswordGuessing = true;
    bool showTimestamps = true;
    bool chatSpeedMedium = true;
    bool chatSpeedFast = false;
    bool renameExistingContacts = false;

    std::string adminPassword = "tulpen";     ///< at most 31 characters
    std::string moderatorPassword = "tulpen"; ///< at most 31 characters
    std::uint16_t reconnectPeriodSec = 60;
    std::uint16_t pingPeriodSec = 600;
    std::uint16_t pingTimeoutSec = 540;         ///< always less than pingPeriodSec
    std::string contactFolderName = "ChatList"; ///< Latin letters only
    std::string botInfoText = cp1251::fromUtf8("На этом UIN действует ICQ чат.");
    std::string botHelloText = cp1251::fromUtf8("Добро пожаловать в ICQ чат.");

    /// The speed by precedence: slow, then medium, then fast (medium when none is set).
    [[nodiscard]] ChatSpeed chatSpeed() const {
        if (chatSpeedSlow) return ChatSpeed::Slow;
        if (chatSpeedMedium || !chatSpeedFast) return ChatSpeed::Medium;
        return ChatSpeed::Fast;
    }
};

/// The one shared Settings record. The window thread and the dispatcher thread both read
/// and change options, so every access goes through this lock: readers take a copy or
/// read inside `read`, writers change fields inside `update`.
class SettingsStore {
  public:
    explicit SettingsStore(Settings initial = {}) : m_settings(std::move(initial)) {}

    [[nodiscard]] Settings snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_settings;
    }
    /// Runs `reader` with the settings held still; returns what it returns.
    template <typename Fn> auto read(Fn&& reader) const {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(reader)(static_cast<const Settings&>(m_settings));
    }
    /// Runs `writer` on the settings under the lock; returns what it returns.
    template <typename Fn> auto update(Fn&& writer) {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(writer)(m_settings);
    }
    void replace(Settings settings) {
        std::lock_guard lock(m_mutex);
        m_settings = std::move(settings);
    }

  private:
    mutable std::mutex m_mutex;
    Settings m_settings;
};

} // namespace velmora
