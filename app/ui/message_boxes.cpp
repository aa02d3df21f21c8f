// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/message_boxes.h"

#include "app/dialogs/dialog_outcome.h"
#include "app/qt_platform/text_codec.h"
#include "app/ui/window_bridge.h"

namespace velmora {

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

QMessageBox* showDialogMessage(QWidget* parent, const DialogMessage& message) {
    // Some texts break their lines with CR LF: screen text shows each break once, no CR glyph.
    auto* box = new QMessageBox(boxIcon(message.icon), fromCp1251(message.caption), screenText(message.text),
                                QMessageBox::Ok, parent);
    box->setObjectName("messageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

} // namespace velmora
