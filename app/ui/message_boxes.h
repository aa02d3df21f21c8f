// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

namespace velmora {

struct DialogMessage;
enum class MessageIcon;

/// A message box with one "OK", not shown yet; deleted when closed. Tests find it by its
/// object name "messageBox".
[[nodiscard]] QMessageBox* messageBox(MessageIcon icon, const QString& caption, const QString& text,
                                      QWidget* parent);

/// A dialog's refusal as its logic worded it, over `parent`: modal to the program but shown
/// without waiting, so the event loop and the core's answers go on; deleted when closed.
QMessageBox* showDialogMessage(QWidget* parent, const DialogMessage& message);

} // namespace velmora
