// The reader of the window's line icons: a short text in SVG path notation (the commands M, L, H, V,
// C, A and Z, absolute and relative) turned into moves, lines, cubic curves and closings. It never
// fails: what it cannot read it skips, and it always gives a path, possibly empty. Pure and without
// Qt, so it can be called from any thread; the Qt side turns the result into a QPainterPath.
#pragma once

#include <string_view>
#include <vector>

namespace orlix {

namespace SvgPath {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One step of a path. A line or curve always continues from the previous step's end point; a path
// whose first drawing step is not a move begins at (0, 0).
struct Element {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    Point c1; // cubic: first control point
    Point c2; // cubic: second control point
    Point to; // move, line, cubic: the end point; close: the subpath's start
    friend bool operator==(const Element&, const Element&) = default;
};

using Path = std::vector<Element>;

// The path of a text. Numbers are read in the C locale whatever the process's locale; numbers beyond
// the floating-point range are dropped like unreadable ones.
Path parse(std::string_view text);

} // namespace SvgPath

} // namespace orlix
