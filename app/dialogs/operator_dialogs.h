// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/ban_dialogs.h"
#include "app/dialogs/chat_list_editor.h"
#include "app/dialogs/contact_dialogs.h"
#include "app/dialogs/contact_picker.h"
#include "app/dialogs/dialog_services.h"
#include "app/dialogs/private_message.h"
#include "app/dialogs/remembered_fields.h"

#include <cstddef>
#include <optional>

namespace velmora {

/// The state and logic behind the operator's contact, ban, chat-list, picker and
/// private-message windows, owned by the application. Everything here runs on the one thread
/// that runs the program below the windows; the widgets reach it through that thread.
class OperatorDialogs {
  public:
    explicit OperatorDialogs(DialogServices services);

    [[nodiscard]] const ContactDialogs& contactDialogs() const { return m_contactDialogs; }
    [[nodiscard]] const BanDialogs& banDialogs() const { return m_banDialogs; }
    [[nodiscard]] const ChatListEditor& chatList() const { return m_chatList; }
    [[nodiscard]] ContactPicker& picker() { return m_picker; }
    [[nodiscard]] RememberedFields& remembered() { return m_remembered; }
    [[nodiscard]] PrivateMessage& privateMessage() { return m_privateMessage; }

    /// A row chosen in the picker (`ContactPicker::choose`). A row for the private-message
    /// window becomes its recipient here, so the window sends to it from then on.
    [[nodiscard]] std::optional<PickerDelivery> chooseInPicker(std::size_t index);

  private:
    ContactDialogs m_contactDialogs;
    BanDialogs m_banDialogs;
    ChatListEditor m_chatList;
    ContactPicker m_picker;
    RememberedFields m_remembered;
    PrivateMessage m_privateMessage;
};

} // namespace velmora
