// Antialiased boxes; elided text in the text's own direction.
#include "App/Theme/Painting.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainterPath>

#include "App/Theme/Mirror.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix::Painting {

namespace {

// Fills the box with each of `fills` in turn, then draws its outline inside `rect`.
void layeredBox(QPainter& painter, const QRectF& rect, double radius, std::initializer_list<QColor> fills,
                const QColor& outline, double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A pen is centred on its path, so the path moves in by half the line width: a 1.3-point
    // outline moves it 0.65, and the outer edge falls on the rectangle itself.
    const QRectF inner = rect.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath box;
    box.addRoundedRect(inner, radius, radius);
    // Order matters: each fill covers the one before, so a translucent tint must come after the
    // white.
    for (const QColor& fill : fills)
        if (fill.alpha() > 0) painter.fillPath(box, fill);
    if (lineWidth > 0 && outline.alpha() > 0) {
        painter.setPen(QPen(outline, lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(box);
    }
    painter.restore();
}

} // namespace

void roundedBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& outline,
                double lineWidth) {
    layeredBox(painter, rect, radius, {fill}, outline, lineWidth);
}

void card(QPainter& painter, const QRectF& rect, double radius, const QColor& tint) {
    layeredBox(painter, rect, radius, {QColor(Qt::white), tint}, Zavren::cardLine, 1.2);
}

void oneLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
             Qt::Alignment alignment) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Set from the text, not the widget, so mixed text is ordered by its own first strong letter.
    painter.setLayoutDirection(Mirror::directionOf(text));
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    // The direction set above would otherwise swap left and right for a right-to-left text;
    // AlignAbsolute keeps the side the caller chose.
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignAbsolute | Qt::TextSingleLine), shown);
    painter.restore();
}

double textWidth(const QFont& font, const QString& text) {
    // Rounded up so that a whole-pixel width taken from it, as in LineText::sizeHint, still holds
    // the text: 40.2 gives 41.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

bool cut(const QFont& font, const QString& text, double width) {
    // Compares the unrounded width, and a text exactly as wide as the space counts as fitting.
    return QFontMetricsF(font).horizontalAdvance(text) > width;
}

} // namespace orlix::Painting
