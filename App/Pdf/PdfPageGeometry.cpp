// The page's placement on the bitmap, bottom-left anchored as the page's own coordinates are,
// so a fractional pixel of rounding falls at the top edge of a portrait page.
#include "App/Pdf/PdfPageGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace orlix {
namespace {

using Matrix = std::array<double, 6>;

// Apply `first`, then `then`.
Matrix concat(const Matrix& first, const Matrix& then) {
    const auto& [a, b, c, d, e, f] = first;
    const auto& [A, B, C, D, E, F] = then;
    return {a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F};
}

} // namespace

int normalisedRotation(int rotate) {
    int r = rotate % 360;
    return r < 0 ? r + 360 : r;
}

PageSizePt pageSizeOf(const PdfPageBox& box) {
    const double w = std::abs(box.x1 - box.x0);
    const double h = std::abs(box.y1 - box.y0);
    const int r = normalisedRotation(box.rotate);
    if (r == 90 || r == 270) {
        return {h, w};
    }
    return {w, h};
}

PdfPageGeometry PdfPageGeometry::of(const PdfPageBox& box, double dpi) {
    const PageSizePt size = pageSizeOf(box);
    const double s = dpi / 72.0;
    const double W = std::round(s * size.width);
    const double H = std::round(s * size.height);

    PdfPageGeometry g;
    g.landscape = size.width > size.height;
    g.bitmapWidth = g.landscape ? H : W;
    g.bitmapHeight = g.landscape ? W : H;

    // Crop box to (0, 0, w, h) with the page's own rotation, y upwards. A rotation that is
    // not a quarter turn draws unturned, as it also keeps the unswapped size.
    const double cw = box.x1 - box.x0;
    const double ch = box.y1 - box.y0;
    Matrix m = {1, 0, 0, 1, -box.x0, -box.y0};
    switch (normalisedRotation(box.rotate)) {
    case 90: m = concat(m, {0, -1, 1, 0, 0, cw}); break;
    case 180: m = concat(m, {-1, 0, 0, -1, cw, ch}); break;
    case 270: m = concat(m, {0, 1, -1, 0, ch, 0}); break;
    default: break;
    }
    m = concat(m, {s, 0, 0, s, 0, 0});
    // Onto the bitmap, rows counted downwards. Landscape: the page's left edge becomes the
    // top row and its bottom edge the left column, a quarter turn clockwise.
    if (g.landscape) {
        m = concat(m, {0, 1, 1, 0, 0, 0});
    } else {
        m = concat(m, {1, 0, 0, -1, 0, g.bitmapHeight});
    }
    g.toPixels = m;
    return g;
}

PdfCanvas PdfPageGeometry::bitmap() const {
    PdfCanvas c;
    c.toPixels = toPixels;
    c.width = c.x1 = int(bitmapWidth);
    c.height = c.y1 = int(bitmapHeight);
    return c;
}

PdfCanvas PdfPageGeometry::placed(const CanvasPlacement& placement) const {
    const double s = placement.scale;
    PdfCanvas c;
    c.toPixels = concat(toPixels, {s, 0, 0, s, placement.x, placement.y});
    c.width = int(placement.width);
    c.height = int(placement.height);
    // Pixel column i is covered when x <= i + 0.5 < x + s w; the same for rows. A placement that is
    // not a number covers nothing.
    const auto first = [](double from, int limit) {
        const double i = std::ceil(from - 0.5);
        return !(i > 0) ? 0 : i > limit ? limit : int(i);
    };
    c.x0 = first(placement.x, c.width);
    c.x1 = std::max(c.x0, first(placement.x + s * bitmapWidth, c.width));
    c.y0 = first(placement.y, c.height);
    c.y1 = std::max(c.y0, first(placement.y + s * bitmapHeight, c.height));
    if (!(s > 0)) c.x1 = c.x0;
    return c;
}

} // namespace orlix
