// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_fields.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace velmora {

class ContactList;

/// Who opened the contact picker ("Список контактов"): decides what it lists and where a
/// chosen row goes.
enum class PickerMode {
    OwnAccount,     ///< own-account dialog "..."
    Delete,         ///< delete-contact dialog "..."
    PrivateMessage, ///< menu "Отправить ЛС", and the private-message window's "..."
    Ban,            ///< ban dialog "..."
    Unban,          ///< unban dialog "...": banned contacts only
    Authorize,      ///< authorize dialog "..."
    BannedList,     ///< menu "Список банов": banned contacts only, delivers nothing
    View,           ///< menu "Контакты", "Список": delivers nothing
};

/// A window waiting for a chosen row. The order of the values is the order of serving.
enum class PickerTarget { OwnAccount, Delete, PrivateMessage, Ban, Unban, Authorize };

/// What the picker's widget shows.
struct PickerView {
    /// The rows below the header, UIN and nick; none leaves the grid's one empty row.
    std::vector<ContactFields> rows;
    /// The hint labels "Двойной клик левой клавишей" "мышки для выбора.".
    bool showHints = false;
    /// Whether the box "Показывать только тех, кто в сети (on-line)" can be ticked.
    bool filterEnabled = true;

    bool operator==(const PickerView&) const = default;
};

/// A chosen row on its way to the window that waited for it.
struct PickerDelivery {
    PickerTarget target;
    ContactFields row;
    /// The target window is brought up after taking the row.
    bool showTarget = false;

    bool operator==(const PickerDelivery&) const = default;
};

/// The contact picker's logic. It reads the contact list in memory only (never AccList.ini)
/// and keeps the set of windows waiting for a row. Used by one thread.
class ContactPicker {
  public:
    explicit ContactPicker(ContactList& contacts);

    /// Opening in `mode`: a mode that delivers adds its target to the waiting ones. Sorts the
    /// list by nick and fills the grid: every contact, or the online ones when `onlineOnly`;
    /// the banned ones only in the modes that list them, whatever `onlineOnly` says.
    [[nodiscard]] PickerView open(PickerMode mode, bool onlineOnly);
    /// The online filter was ticked or unticked: fills the grid again for the same mode.
    [[nodiscard]] PickerView refill(bool onlineOnly);
    /// A double click (or Space) on row `index` of the last fill: the row goes to the first
    /// waiting target in the order of PickerTarget, and the picker closes as by `close`.
    /// Nothing happens, and the picker stays open, when nobody waits or the index is past
    /// the rows (the grid's empty row).
    [[nodiscard]] std::optional<PickerDelivery> choose(std::size_t index);
    /// "OK", Enter or Escape: the targets not served are dropped, the hints hidden and the
    /// filter enabled again.
    void close();

    /// The waiting targets, in the order they are served.
    [[nodiscard]] std::vector<PickerTarget> pendingTargets() const;

  private:
    [[nodiscard]] PickerView view() const;
    void fill(bool onlineOnly);

    static constexpr std::size_t kTargetCount = 6;

    ContactList& m_contacts;
    PickerMode m_mode = PickerMode::View;
    std::array<bool, kTargetCount> m_pending{}; ///< indexed by PickerTarget
    std::vector<ContactFields> m_rows;
};

} // namespace velmora
