/*
 * Holds one pixmap as a cache: a paint refreshes it if stale, then copies it to the widget.
 */
#include "App/Theme/DrawnOnce.hpp"

#include <QPainter>
#include <QWidget>

namespace orlix {

void DrawnOnce::paint(QPainter& painter, const QWidget& widget, const QString& look,
                      const std::function<void(QPainter&)>& draw) {
    const qreal ratio = widget.devicePixelRatioF();
    if (picture_.isNull() || look != look_ || picture_.devicePixelRatio() != ratio ||
        picture_.deviceIndependentSize() != QSizeF(widget.size())) {
        // Sized in device pixels: a 100 × 40 widget at ratio 2 gets 200 × 80, while draw still
        // works in widget coordinates.
        picture_ = QPixmap(widget.size() * ratio);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        QPainter drawing(&picture_);
        drawing.setLayoutDirection(widget.layoutDirection());
        draw(drawing);
        look_ = look;
    }
    painter.drawPixmap(0, 0, picture_);
}

} // namespace orlix
