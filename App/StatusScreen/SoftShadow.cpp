// Rings of the box grown point by point, each a share of the colour, so the middle holds the whole
// opacity and the edge fades to nothing.
#include "App/StatusScreen/SoftShadow.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "App/Theme/Zavren.hpp"

namespace orlix::SoftShadow {

void paint(QPainter& painter, const QRectF& box, double radius, const QColor& color, double blur, QPointF offset) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int steps = std::max(1, static_cast<int>(std::lround(blur)));
    const QColor share = withOpacity(color, 1.0 / steps);
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps - blur / 2;
        QPainterPath path;
        path.addRoundedRect(box.translated(offset).adjusted(-grow, -grow, grow, grow), radius + std::max(0.0, grow),
                            radius + std::max(0.0, grow));
        painter.fillPath(path, share);
    }
    painter.restore();
}

} // namespace orlix::SoftShadow
