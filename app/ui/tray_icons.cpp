// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/tray_icons.h"

#include <QPainter>
#include <QPixmap>

namespace velmora {
namespace {

/// A speech bubble with three dots: green when online, grey when offline.
QPixmap drawBubble(int size, bool online) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = online ? QColor(46, 170, 60) : QColor(150, 150, 150);
    const QColor edge = online ? QColor(20, 90, 30) : QColor(80, 80, 80);
    // All shapes are laid out on a 16-by-16 grid scaled by unit; at size 32 unit is 2, so the body
    // spans x 2 to 30 and y 4 to 23.
    const qreal unit = size / 16.0;
    painter.setPen(QPen(edge, unit));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(unit, unit * 2, unit * 14, unit * 9.5), unit * 3, unit * 3);
    QPolygonF tail;
    // The tail starts just inside the body's lower edge at y 11 and reaches down to y 15.
    tail << QPointF(unit * 4, unit * 11) << QPointF(unit * 3.5, unit * 15) << QPointF(unit * 8, unit * 11);
    painter.drawPolygon(tail);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int dot = 0; dot < 3; ++dot)
        painter.drawEllipse(QPointF(unit * (4.5 + dot * 3.5), unit * 6.75), unit * 1.2, unit * 1.2);
    return pixmap;
}

} // namespace

QIcon statusIcon(bool online) {
    QIcon icon;
    // Each size is drawn on its own, so QIcon can hand a tray or title bar a pixmap at its own
    // size rather than scaling one.
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(drawBubble(size, online));
    return icon;
}

} // namespace velmora
