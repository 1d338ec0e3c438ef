// Arc to cubic curves. Every intermediate value is checked before it steers anything: a NaN or an
// infinity must never reach the piece count, which is a conversion to an integer.
#include "App/SvgPath/SvgArc.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orlix::SvgPath {

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void lineTo(Path& path, Point to) {
    if (finite(to)) path.push_back({Element::Kind::line, {}, {}, to});
}

} // namespace

// Long on purpose: one conversion (endpoint to centre form, then one cubic per quarter turn at most),
// whose intermediate values are each checked where they are made; split, the checks would move away
// from the values they guard.
void appendArc(Path& path, Point from, const Arc& arc, Point to) {
    if (from == to) return;
    if (arc.rx == 0 || arc.ry == 0) {
        lineTo(path, to);
        return;
    }
    const double pi = std::numbers::pi;
    double rx = std::fabs(arc.rx);
    double ry = std::fabs(arc.ry);
    const double phi = arc.rotationDegrees * pi / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (from.x - to.x) / 2;
    const double dy = (from.y - to.y) / 2;
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = -sinPhi * dx + cosPhi * dy;

    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1) {
        const double grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    double radicand = (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / (rx2 * y1p * y1p + ry2 * x1p * x1p);
    if (radicand < 0) radicand = 0;
    double q = std::sqrt(radicand);
    if (arc.largeArc == arc.sweep) q = -q;
    const double cxp = q * rx * y1p / ry;
    const double cyp = -q * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x + to.x) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y + to.y) / 2;

    const double ux = (x1p - cxp) / rx;
    const double uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx;
    const double vy = (-y1p - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!arc.sweep && delta > 0) delta -= 2 * pi;
    if (arc.sweep && delta < 0) delta += 2 * pi;

    for (double v : {rx, ry, cx, cy, theta1, delta}) {
        if (!std::isfinite(v)) {
            lineTo(path, to);
            return;
        }
    }
    // Finite now, and within one turn: one piece per quarter turn, four at most.
    const double quarters = std::ceil(std::fabs(delta) / (pi / 2));
    const int pieces = std::clamp(static_cast<int>(std::min(quarters, 4.0)), 1, 4);
    const double step = quarters == 0 ? delta : delta / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4);

    auto point = [&](double t) {
        return Point{cx + cosPhi * rx * std::cos(t) - sinPhi * ry * std::sin(t),
                     cy + sinPhi * rx * std::cos(t) + cosPhi * ry * std::sin(t)};
    };
    auto direction = [&](double t) {
        return Point{-cosPhi * rx * std::sin(t) - sinPhi * ry * std::cos(t),
                     -sinPhi * rx * std::sin(t) + cosPhi * ry * std::cos(t)};
    };
    Path curves;
    double theta = theta1;
    for (int i = 0; i < pieces; ++i) {
        const Point p0 = point(theta);
        const Point d0 = direction(theta);
        const Point p1 = point(theta + step);
        const Point d1 = direction(theta + step);
        const Element curve{
            Element::Kind::cubic, {p0.x + k * d0.x, p0.y + k * d0.y}, {p1.x - k * d1.x, p1.y - k * d1.y}, p1};
        if (!finite(curve.c1) || !finite(curve.c2) || !finite(curve.to)) {
            lineTo(path, to);
            return;
        }
        curves.push_back(curve);
        theta += step;
    }
    path.insert(path.end(), curves.begin(), curves.end());
}

} // namespace orlix::SvgPath
