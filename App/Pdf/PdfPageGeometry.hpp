// Where a PDF page lands on the 600-dpi bitmap: its size in points, the bitmap's exact
// size, and the matrix from PDF user space to bitmap pixels. Kept apart from MuPDF so the
// arithmetic reads as plain numbers.
#pragma once

#include "OrlixCore/Job/PageDocument.hpp"

#include <array>
#include <cstdint>

namespace orlix {

// A page's crop box (normalised, in PDF user space) and its /Rotate value as written.
struct PdfPageBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int rotate = 0;
};

// What a page is drawn onto: a bitmap of width x height pixels, the matrix from PDF user space to its
// pixels, and the pixels the page covers, [x0, x1) x [y0, y1) (the rest is paper).
struct PdfCanvas {
    std::array<double, 6> toPixels{};
    int width = 0, height = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

struct PdfPageGeometry {
    bool landscape = false; // drawn a quarter turn clockwise onto a portrait bitmap
    double bitmapWidth = 0; // whole numbers, kept as doubles until range-checked
    double bitmapHeight = 0;
    // a b c d e f, MuPDF's order: x' = a x + c y + e, y' = b x + d y + f (pixels, y down).
    std::array<double, 6> toPixels{};

    static PdfPageGeometry of(const PdfPageBox& box, double dpi);

    // The page's own bitmap, wholly covered.
    PdfCanvas bitmap() const;
    // The page drawn at `placement`: the pixels whose centres lie within the placed bitmap, cut to the
    // canvas. The canvas must be at most 20,000 pixels a side.
    PdfCanvas placed(const CanvasPlacement& placement) const;
};

// The rotation reduced to 0 ... 359.
int normalisedRotation(int rotate);

// The page size in points as the page is shown: crop box, sides swapped for 90 and 270.
PageSizePt pageSizeOf(const PdfPageBox& box);

} // namespace orlix
