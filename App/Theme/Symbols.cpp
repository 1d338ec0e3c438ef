// The design box is mapped onto the square centred in the box.
#include "App/Theme/Symbols.hpp"

#include <algorithm>

#include <QPainter>
#include <QTransform>

#include "App/SvgPath/Qt/PainterPath.hpp"

namespace orlix::Symbols {

namespace {

// The design box onto the square of the box's shorter side, centred in it.
QTransform placed(const QRectF& box) {
    const double side = std::min(box.width(), box.height());
    const double scale = side / 24.0;
    return QTransform(scale, 0, 0, scale, box.center().x() - side / 2, box.center().y() - side / 2);
}

} // namespace

std::string named(const std::string& name) {
    if (name == "pencil") return pencil;
    if (name == "xmark") return xmark;
    return {};
}

void fill(QPainter& painter, const QRectF& box, const char* glyph, const QColor& color) {
    QPainterPath path = SvgPath::painterPath(glyph);
    path.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(placed(box), true);
    painter.fillPath(path, color);
    painter.restore();
}

void stroke(QPainter& painter, const QRectF& box, const char* glyph, const QColor& color, double lineWidth) {
    const QPainterPath path = placed(box).map(SvgPath::painterPath(glyph));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

} // namespace orlix::Symbols
