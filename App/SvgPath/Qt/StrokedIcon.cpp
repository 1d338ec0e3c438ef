// The fit, then a cosmetic-width stroke of the mapped path (the line width is in frame points).
#include "App/SvgPath/Qt/StrokedIcon.hpp"

#include <algorithm>

#include <QPainter>

#include "App/SvgPath/Qt/PainterPath.hpp"

namespace orlix {

StrokedIcon::StrokedIcon(std::string d, QColor color, double lineWidth, bool fitBounds, QWidget* parent)
    : QWidget(parent), d_(std::move(d)), color_(color), lineWidth_(lineWidth), fitBounds_(fitBounds) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void StrokedIcon::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QTransform StrokedIcon::fit(const QRectF& box, QSizeF frame, double lineWidth) {
    // The floor of 0.01 keeps a flat path, such as one horizontal line of height 0, from dividing
    // by zero; the other axis then sets the scale. A 24 by 24 box in a 24 by 24 frame with line
    // width 2 gives 22 / 24, about 0.917.
    const double s = std::min((frame.width() - lineWidth) / std::max(box.width(), 0.01),
                              (frame.height() - lineWidth) / std::max(box.height(), 0.01));
    // Centres the scaled box and takes off its own scaled origin: in that example (24 - 22) / 2
    // leaves 1 point at the left, half the line width.
    const double dx = (frame.width() - box.width() * s) / 2 - box.left() * s;
    const double dy = (frame.height() - box.height() * s) / 2 - box.top() * s;
    return QTransform(s, 0, 0, s, dx, dy);
}

void StrokedIcon::paint(QPainter& painter, const QRectF& frame, const std::string& d, const QColor& color,
                        double lineWidth, bool fitBounds) {
    const QPainterPath path = SvgPath::painterPath(d);
    if (path.isEmpty()) return;
    const QRectF box = fitBounds ? path.boundingRect() : QRectF(0, 0, 24, 24);
    const QTransform mapping = fit(box, frame.size(), lineWidth);
    // The points are mapped rather than the painter, so the pen keeps its width at any scale.
    const QPainterPath placed = mapping.map(path).translated(frame.topLeft());
    // The painter is the caller's, so its pen, brush and hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(placed);
    painter.restore();
}

void StrokedIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), d_, color_, lineWidth_, fitBounds_);
}

} // namespace orlix
