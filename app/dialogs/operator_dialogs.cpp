// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/operator_dialogs.h"

namespace velmora {

// Each part takes its own copy of the services, and the picker takes just the contact list.
OperatorDialogs::OperatorDialogs(DialogServices services)
    : m_contactDialogs(services), m_banDialogs(services), m_chatList(services), m_picker(services.contacts),
      m_privateMessage(services) {}

std::optional<PickerDelivery> OperatorDialogs::chooseInPicker(std::size_t index) {
    auto delivery = m_picker.choose(index);
    // Only the private-message target is handled here. Other deliveries return unchanged, and
    // their windows take the row themselves.
    if (delivery && delivery->target == PickerTarget::PrivateMessage)
        m_privateMessage.setRecipient(delivery->row);
    return delivery;
}

} // namespace velmora
