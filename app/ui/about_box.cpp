// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/about_box.h"

#include "app/ui/tray_icons.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// With CustomizeWindowHint, only the hints listed are drawn, so the title bar has no close or help
// button. The box is left by OK, or by Esc through QDialog's own key handling.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("aboutBox");
    setWindowTitle(QStringLiteral("О программе"));
    auto* icon = new QLabel(this);
    // The status icon is drawn at 48 by 48 pixels above the name.
    icon->setPixmap(statusIcon(true).pixmap(48, 48));
    auto* name =
        new QLabel(QStringLiteral("<b>Velmora</b> %1").arg(QCoreApplication::applicationVersion()), this);
    auto* about = new QLabel(
        QStringLiteral("Чат-бот для ICQ: участники общаются в общей комнате, бот пересылает их сообщения."),
        this);
    about->setWordWrap(true);
    auto* licence = new QLabel(QStringLiteral("Исходные тексты распространяются по лицензии GNU GPL версии 3 "
                                              "или более поздней."),
                               this);
    licence->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK also takes Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(about);
    layout->addWidget(licence);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Only the width is fixed, at 360 pixels: the wrapped labels break at that width, and the
    // height follows the layout.
    setFixedWidth(360);
}

} // namespace velmora
