// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace velmora {

/// A button tests find by `objectName`. It never takes Enter over: where Enter acts, the
/// dialog's fields decide what it does.
inline QPushButton* pushButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace velmora
