// The edge test reads only the border strips of the page, and stops at the
// first ink pixel it meets.
#include "OrlixCore/Raster/PageAnalysis.hpp"

#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Simd.hpp"

#include <algorithm>
#include <cmath>

namespace orlix::PageAnalysis {

bool isFullBleed(const GrayImage& image, double edgeMm) { return isFullBleedInRows(image, 0, image, edgeMm); }

bool cutsInk(const GrayImage& image, const CaptPage& page) { return cutsInkInRows(image, 0, image, page); }

bool isFullBleedInRows(const GrayImage& band, int64_t top, const GrayImage& shape, double edgeMm) {
    const int64_t w = shape.width, h = shape.height;
    // Compared as a double first, so a huge or not-a-number edge cannot overflow.
    const double wanted = std::round(edgeMm * 600.0 / 25.4);
    int64_t e = 1;
    if (wanted >= 2.0) {
        if (2.0 * wanted >= static_cast<double>(std::min(w, h))) return false;
        e = static_cast<int64_t>(wanted);
    }
    if (2 * e >= w || 2 * e >= h) return false;
    const uint8_t below = inkThreshold - 1; // darker than the threshold
    for (int64_t y = top; y < top + band.height; ++y) {
        const uint8_t* row = band.row(y - top);
        if (y < e || y >= h - e) {
            if (simd::anyAtMost(row, w, below)) return true;
        } else if (simd::anyAtMost(row, e, below) || simd::anyAtMost(row + w - e, e, below)) {
            return true;
        }
    }
    return false;
}

bool cutsInkInRows(const GrayImage& band, int64_t top, const GrayImage& shape, const CaptPage& page) {
    const int64_t w = shape.width;
    const PlacedPage::Window kept = PlacedPage::actualWindow(shape, page);
    const uint8_t below = inkThreshold - 1;
    const bool none = kept.x0 >= kept.x1 || kept.y0 >= kept.y1; // nothing is kept: any ink is cut
    // Whole rows above and below the kept part, then the columns beside it.
    for (int64_t y = top; y < top + band.height; ++y) {
        const uint8_t* row = band.row(y - top);
        if (none || y < kept.y0 || y >= kept.y1) {
            if (simd::anyAtMost(row, w, below)) return true;
        } else if (simd::anyAtMost(row, kept.x0, below) || simd::anyAtMost(row + kept.x1, w - kept.x1, below)) {
            return true;
        }
    }
    return false;
}

} // namespace orlix::PageAnalysis
