// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/console_port.h"

#include <optional>
#include <string>
#include <utility>

namespace velmora {

/// A message box a dialog's widget shows on its behalf. Texts are Windows-1251 bytes.
struct DialogMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Information;

    bool operator==(const DialogMessage&) const = default;
};

/// What a dialog's action decided, for its widget to carry out: close the dialog, or keep
/// it open with its texts, with or without a message box.
struct DialogOutcome {
    bool close = false;
    std::optional<DialogMessage> message;

    [[nodiscard]] static DialogOutcome closed() { return {true, std::nullopt}; }
    [[nodiscard]] static DialogOutcome stayOpen() { return {false, std::nullopt}; }
    [[nodiscard]] static DialogOutcome refused(DialogMessage message) { return {false, std::move(message)}; }

    bool operator==(const DialogOutcome&) const = default;
};

} // namespace velmora
