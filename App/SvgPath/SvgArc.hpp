// The elliptical arc of a path text as cubic curves: the endpoint-to-centre conversion with the
// correction for radii too small to reach the end point. Internal to the path reader.
#pragma once

#include "App/SvgPath/SvgPath.hpp"

namespace orlix::SvgPath {

struct Arc {
    double rx = 0;
    double ry = 0;
    double rotationDegrees = 0;
    bool largeArc = false;
    bool sweep = false;
};

// Appends the arc from `from` to `to` as one to four cubic curves (no move is inserted). Nothing
// when the end point equals the start; a straight line when a radius is 0 or when any step of the
// conversion leaves the floating-point range; nothing at all when the end point itself is not finite.
void appendArc(Path& path, Point from, const Arc& arc, Point to);

} // namespace orlix::SvgPath
