// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/dialog_services.h"

#include <string>
#include <vector>

namespace velmora {

/// One line of the chat-list dialog's check list: a contact's nick, ticked for a member.
struct ChatListRow {
    std::string nick;
    bool ticked = false;

    bool operator==(const ChatListRow&) const = default;
};

/// The logic of the dialog "Список чата", where the operator sets who is in the chat by
/// ticking nicks. Nobody is told of being added or removed this way.
class ChatListEditor {
  public:
    explicit ChatListEditor(DialogServices services);

    /// Opening from the menu: sorts the list by nick, then `fill`s.
    [[nodiscard]] std::vector<ChatListRow> open(bool onlineOnly) const;
    /// Merges AccList.ini into the list, then lists every contact in list order (only the
    /// online ones when `onlineOnly`), ticked when it is a member. Also the refill when the
    /// box "Показать только тех, кто в сети" changes.
    [[nodiscard]] std::vector<ChatListRow> fill(bool onlineOnly) const;
    /// A tick changed, or "OK": every listed nick joins or leaves the chat by its tick (a
    /// banned contact stays out), then the member panel and the pace follow. Contacts that
    /// are not listed keep their state.
    void applyTicks(const std::vector<ChatListRow>& rows) const;

  private:
    DialogServices m_services;
};

} // namespace velmora
