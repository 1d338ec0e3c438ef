// Antialiased boxes; elided text follows the painter's layout direction.
#include "App/Theme/Painting.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainterPath>

namespace orlix::Painting {

void roundedBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& outline,
                double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF inner = rect.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath box;
    box.addRoundedRect(inner, radius, radius);
    painter.fillPath(box, fill);
    if (lineWidth > 0 && outline.alpha() > 0) {
        painter.setPen(QPen(outline, lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(box);
    }
    painter.restore();
}

void oneLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
             Qt::Alignment alignment) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, static_cast<int>(alignment | Qt::TextSingleLine), shown);
    painter.restore();
}

double textWidth(const QFont& font, const QString& text) {
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

} // namespace orlix::Painting
