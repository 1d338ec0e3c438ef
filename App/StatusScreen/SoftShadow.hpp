// A soft shadow under a rounded box, painted by the box's parent behind it: the colour spread over
// `blur` points around the box moved by `offset`, fading outwards.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace orlix::SoftShadow {

void paint(QPainter& painter, const QRectF& box, double radius, const QColor& color, double blur, QPointF offset);

} // namespace orlix::SoftShadow
