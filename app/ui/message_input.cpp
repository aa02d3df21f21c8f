// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/message_input.h"

#include <QKeyEvent>

namespace velmora {

MessageInput::MessageInput(std::function<bool()> sendOnEnter, QWidget* parent)
    : QPlainTextEdit(parent), m_sendOnEnter(std::move(sendOnEnter)) {}

void MessageInput::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const bool ctrlHeld = event->modifiers().testFlag(Qt::ControlModifier);
    // Sends when the setting and a held Ctrl differ: setting on without Ctrl gives true != false,
    // a send; setting on with Ctrl gives true != true, a line break.
    if (m_sendOnEnter() != ctrlHeld) {
        emit sendRequested();
    } else {
        // Ctrl+Enter would not break the line by itself.
        insertPlainText(QStringLiteral("\n"));
    }
    // Accepted in both branches, so the Enter is not passed on to parent widgets.
    event->accept();
}

} // namespace velmora
