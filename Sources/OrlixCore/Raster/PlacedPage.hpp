// A page placed on its paper's printable raster, and the placement itself.
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Raster/GrayImage.hpp"
#include "OrlixCore/Raster/PlaceMode.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orlix {

struct PlacedPage {
    CaptPage page;
    std::vector<uint8_t> gray; // page.widthPx x page.lines bytes, row after row; 0 black, 255 white

    int64_t width() const { return page.widthPx; }
    int64_t lines() const { return page.lines; }

    // Places the image on the paper's printable raster: actual size centred on the
    // sheet, or (fit) shrunk to fit inside the margin on every side, never enlarged.
    // Whatever falls outside the printable raster is cut off. Never fails.
    static PlacedPage place(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm);

    // Where `place` puts the image: its scale, and where its top-left corner lands on the printable
    // raster (in pixels, not rounded). `empty` when nothing of it is placed (an empty image, or a
    // margin that leaves no room on the sheet).
    struct Placement {
        double scale = 1.0, x = 0, y = 0;
        bool empty = false;
    };
    static Placement placement(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm);

    // The margin of a fitted page on each side of the sheet, in pixels, across its width and its
    // height: the margin asked for, or the paper's unprintable edge where that is wider, so that a
    // fitted page lies wholly inside the printable area.
    struct FitMargins {
        double x = 0, y = 0;
    };
    static FitMargins fitMargins(const CaptPage& page, double fitMarginMm);

    // The image placed as `placement` says (its scale and corner on the printable raster).
    static PlacedPage place(const GrayImage& image, const CaptPage& page, const Placement& placement);

    // The part of the image that lands on the printable raster when placed at actual size:
    // columns [x0, x1) and rows [y0, y1) of the image, empty (x0 >= x1 or y0 >= y1) when none does.
    struct Window {
        int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static Window actualWindow(const GrayImage& image, const CaptPage& page);
};

// Places pages into one canvas kept for a whole job: a page-sized buffer that is
// written afresh for every page instead of being allocated (and page-faulted) again.
class Placer {
public:
    Placer();
    ~Placer();
    Placer(Placer&&) noexcept;
    Placer& operator=(Placer&&) noexcept;

    // Same result as PlacedPage::place, written into `out` (its buffer is reused).
    void place(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm, PlacedPage& out);
    void place(const GrayImage& image, const CaptPage& page, const PlacedPage::Placement& placement, PlacedPage& out);

    // When that placement is a plain copy that fills each canvas row it touches from one
    // source row (scale 1, the image covering the printable width), the canvas is rows of the
    // image as they stand: writes a pointer to each canvas row's first byte in the image into
    // `rows` (null for a row of paper) and returns true. Otherwise returns false.
    static bool window(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm,
                       std::vector<const uint8_t*>& rows);

    // The same decision from the image's size alone (its pixels are not read): when the placement is
    // such a plain copy, canvas row y is image row y - offsets.y from image column -offsets.x.
    struct Offsets {
        int64_t x = 0, y = 0;
    };
    static std::optional<Offsets> windowOffsets(const GrayImage& shape, const CaptPage& page, PlaceMode mode,
                                                double fitMarginMm);

private:
    // Per output column of the current fitted page: its left source column
    // (shifted up by 9 bits) and the 0..256 weight of the column to its right.
    std::vector<uint32_t> columns_;
    // Per worker: one source row pair blended vertically (16-bit sums), reused.
    // (Held in the source file, which alone needs the thread library's headers.)
    struct Blends;
    std::unique_ptr<Blends> blend_;
};

} // namespace orlix
