// The scroll indicator of a list inside a rounded box: a slim rounded handle on a clear groove that
// keeps `radius` points clear of the box's top and bottom and a point clear of its sides, so it never
// lays a square corner over the box's rounded one.
#pragma once

class QScrollArea;

namespace orlix::ScrollBars {

void inRoundedBox(QScrollArea& area, double radius);

} // namespace orlix::ScrollBars
