// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/contact_picker.h"

#include "contacts/contact_list.h"

namespace velmora {
namespace {

bool listsBannedOnly(PickerMode mode) { return mode == PickerMode::Unban || mode == PickerMode::BannedList; }

// The window a mode delivers to; none for the modes that only show the list.
std::optional<PickerTarget> targetOf(PickerMode mode) {
    switch (mode) {
    case PickerMode::OwnAccount:
        return PickerTarget::OwnAccount;
    case PickerMode::Delete:
        return PickerTarget::Delete;
    case PickerMode::PrivateMessage:
        return PickerTarget::PrivateMessage;
    case PickerMode::Ban:
        return PickerTarget::Ban;
    case PickerMode::Unban:
        return PickerTarget::Unban;
    case PickerMode::Authorize:
        return PickerTarget::Authorize;
    case PickerMode::BannedList:
    case PickerMode::View:
        return std::nullopt;
    }
    return std::nullopt;
}

// The own-account and delete dialogs are the ones open behind the picker already.
bool showsTarget(PickerTarget target) {
    return target != PickerTarget::OwnAccount && target != PickerTarget::Delete;
}

std::size_t indexOf(PickerTarget target) { return static_cast<std::size_t>(target); }

} // namespace

ContactPicker::ContactPicker(ContactList& contacts) : m_contacts(contacts) {}

PickerView ContactPicker::open(PickerMode mode, bool onlineOnly) {
    m_mode = mode;
    if (const auto target = targetOf(mode)) m_pending[indexOf(*target)] = true;
    fill(onlineOnly);
    return view();
}

PickerView ContactPicker::refill(bool onlineOnly) {
    fill(onlineOnly);
    return view();
}

std::optional<PickerDelivery> ContactPicker::choose(std::size_t index) {
    if (index >= m_rows.size()) return std::nullopt;
    for (std::size_t i = 0; i < kTargetCount; ++i) {
        if (!m_pending[i]) continue;
        const auto target = static_cast<PickerTarget>(i);
        PickerDelivery delivery{target, m_rows[index], showsTarget(target)};
        close();
        return delivery;
    }
    return std::nullopt;
}

void ContactPicker::close() {
    m_pending = {};
    // The filter is enabled again; the next opening chooses the listing anew.
    m_mode = PickerMode::View;
}

std::vector<PickerTarget> ContactPicker::pendingTargets() const {
    std::vector<PickerTarget> targets;
    for (std::size_t i = 0; i < kTargetCount; ++i)
        if (m_pending[i]) targets.push_back(static_cast<PickerTarget>(i));
    return targets;
}

PickerView ContactPicker::view() const {
    return {m_rows, !pendingTargets().empty(), !listsBannedOnly(m_mode)};
}

void ContactPicker::fill(bool onlineOnly) {
    m_contacts.sortByNick();
    const bool bannedOnly = listsBannedOnly(m_mode);
    m_rows.clear();
    // One snapshot: the grid shows one consistent state of the list.
    for (const Contact& contact : m_contacts.snapshot()) {
        if (bannedOnly && !contact.flags.banned) continue;
        // The banned-only listings ignore the filter (it is disabled there).
        if (!bannedOnly && onlineOnly && !contact.flags.online) continue;
        m_rows.push_back({contact.uin, contact.nick});
    }
}

} // namespace velmora
