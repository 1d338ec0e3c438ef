// The design box is mapped onto the square centred in the box.
#include "App/Chrome/Glyphs.hpp"

#include <algorithm>

#include <QPainter>

#include "App/SvgPath/Qt/PainterPath.hpp"

namespace orlix::Glyphs {

void fill(QPainter& painter, const QRectF& box, const char* glyph, const QColor& color) {
    const double side = std::min(box.width(), box.height());
    const double scale = side / 24.0;
    QPainterPath path = SvgPath::painterPath(glyph);
    path.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(scale, scale);
    painter.fillPath(path, color);
    painter.restore();
}

} // namespace orlix::Glyphs
