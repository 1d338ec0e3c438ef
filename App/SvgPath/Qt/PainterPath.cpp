// Element by element; a step whose points are not all finite is skipped, and the next one starts a
// new subpath where it can.
#include "App/SvgPath/Qt/PainterPath.hpp"

#include <cmath>

namespace orlix::SvgPath {

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
QPointF q(Point p) { return {p.x, p.y}; }

} // namespace

QPainterPath painterPath(const Path& path) {
    QPainterPath out;
    bool lost = false; // a skipped step left no sound current point
    for (const Element& e : path) {
        switch (e.kind) {
        case Element::Kind::move:
            if (finite(e.to)) {
                out.moveTo(q(e.to));
                lost = false;
            } else {
                lost = true;
            }
            break;
        case Element::Kind::line:
            if (!finite(e.to)) {
                lost = true;
            } else if (lost) {
                out.moveTo(q(e.to));
                lost = false;
            } else {
                out.lineTo(q(e.to));
            }
            break;
        case Element::Kind::cubic:
            if (!finite(e.c1) || !finite(e.c2) || !finite(e.to)) {
                lost = true;
            } else if (lost) {
                out.moveTo(q(e.to));
                lost = false;
            } else {
                out.cubicTo(q(e.c1), q(e.c2), q(e.to));
            }
            break;
        case Element::Kind::close:
            if (!lost) out.closeSubpath();
            break;
        }
    }
    return out;
}

} // namespace orlix::SvgPath
