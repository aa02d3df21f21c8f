// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

namespace velmora {

struct DialogMessage;
enum class MessageIcon;

[[nodiscard]] QMessageBox::Icon boxIcon(MessageIcon icon);

/// A dialog's refusal as its logic worded it, over `parent`: modal to the program but shown
/// without waiting, so the event loop and the core's answers go on; deleted when closed.
QMessageBox* showDialogMessage(QWidget* parent, const DialogMessage& message);

} // namespace velmora
