// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/chat_list_editor.h"

#include "contacts/contact_list.h"

#include <utility>

namespace velmora {

ChatListEditor::ChatListEditor(DialogServices services) : m_services(std::move(services)) {}

std::vector<ChatListRow> ChatListEditor::open(bool onlineOnly) const {
    // Only an opening from the menu sorts the list; a refill after the online filter changes calls
    // `fill` directly and keeps the list's current order.
    m_services.contacts.sortByNick();
    return fill(onlineOnly);
}

std::vector<ChatListRow> ChatListEditor::fill(bool onlineOnly) const {
    // The list is reloaded before every listing, so a refill also shows contacts that reached
    // AccList.ini since the dialog opened.
    m_services.contacts.load();
    std::vector<ChatListRow> rows;
    for (const Contact& contact : m_services.contacts.snapshot()) {
        if (onlineOnly && !contact.flags.online) continue;
        // A row holds only the nick and tick, and `applyTicks` finds the contact again by that
        // nick.
        rows.push_back({contact.nick, contact.flags.inChat});
    }
    return rows;
}

void ChatListEditor::applyTicks(const std::vector<ChatListRow>& rows) const {
    for (const ChatListRow& row : rows)
        static_cast<void>(m_services.contacts.setInChatByNick(row.nick, row.ticked));
    // Called once after all rows, so the panel and the pace are recomputed once per apply, not
    // once per row.
    m_services.membershipChanged();
}

} // namespace velmora
