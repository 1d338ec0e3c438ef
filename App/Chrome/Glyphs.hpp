// Our own filled symbols of the header and the job rows, as path texts in the 24-point design box: a
// symbol at font size f fills an f × f box. Drawn filled, not stroked.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace orlix::Glyphs {

// A bell with its clapper.
inline constexpr const char* bell =
    "M 12,2 C 8.2,2 5.8,4.9 5.8,8.6 L 5.8,13.6 L 3.6,16.6 L 3.6,18 L 20.4,18 L 20.4,16.6 L 18.2,13.6 "
    "L 18.2,8.6 C 18.2,4.9 15.8,2 12,2 Z M 9.3,19.4 L 14.7,19.4 C 14.7,20.9 13.5,22 12,22 C 10.5,22 9.3,20.9 "
    "9.3,19.4 Z";
// A small solid triangle pointing down.
inline constexpr const char* triangleDown = "M 4,7 L 20,7 L 12,18 Z";
// A document sheet with a folded corner.
inline constexpr const char* document = "M 5,2 L 14,2 L 20,8 L 20,22 L 5,22 Z M 14,2 L 14,8 L 20,8 Z";

// Fills `glyph` into `box` (its design box scaled to the box, centred), in `color`.
void fill(QPainter& painter, const QRectF& box, const char* glyph, const QColor& color);

} // namespace orlix::Glyphs
