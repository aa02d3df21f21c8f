// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/message_boxes.h"

#include "app/dialogs/dialog_outcome.h"
#include "app/qt_platform/text_codec.h"
#include "app/ui/window_bridge.h"

namespace velmora {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        break;
    }
    return QMessageBox::Critical;
}

} // namespace

QMessageBox* messageBox(MessageIcon icon, const QString& caption, const QString& text, QWidget* parent) {
    auto* box = new QMessageBox(boxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box->setObjectName("messageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

QMessageBox* showDialogMessage(QWidget* parent, const DialogMessage& message) {
    // Some texts break their lines with CR LF: screen text shows each break once, no CR glyph.
    QMessageBox* box =
        messageBox(message.icon, fromCp1251(message.caption), screenText(message.text), parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

} // namespace velmora
