// Ink that a printed page lost, measured against an independent drawing of the same page (for
// example poppler's at 600 dpi): every dark pixel of the drawing should have a printed dot close
// by. Counted per 64 x 64 block of the sheet, so one lost hairline or line of text shows as a run
// of blocks however small its share of the page.
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Raster/GrayImage.hpp"
#include "OrlixCore/Raster/PlaceMode.hpp"
#include "Tests/Support/TestPrinter.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

namespace orlix {

struct InkLoss {
    static constexpr int64_t block = 64;

    int64_t inkBlocks = 0;            // blocks of the sheet where the drawing has ink
    int64_t missingBlocks = 0;        // of those, blocks where at least `minLost` ink pixels have no dot near them
    int64_t lostPixels = 0;           // ink pixels of the drawing with no printed dot near them, whole sheet
    int64_t firstX = -1, firstY = -1; // top-left corner (sheet pixels) of the first missing block

    std::string text() const;
};

struct InkCompare {
    uint8_t inkBelow = 128; // a drawing pixel darker than this is ink
    int64_t reach = 3;      // a dot this many pixels away (either axis) still counts: two renderers
                            // place the outlines of large glyphs up to three pixels apart
    int64_t minLost = 16;   // lost pixels that make a block missing (drawings differ a little at edges)
};

// Puts `drawing`, the whole page drawn at 600 dpi, on its paper sheet as the renderer placed it
// (at actual size or fitted, centred), and counts its ink that `printed` (the printable raster of
// `paper`, centred on the sheet) does not show. Ink placed outside the printable area counts
// as lost.
InkLoss inkLost(const GrayImage& drawing, const PrintedPage& printed, const CaptPage& paper, PlaceMode mode,
                double fitMarginMm, const InkCompare& how = {});

// The image of a binary PGM (P5, 8 bits) file or stream; an empty image when it cannot be read.
GrayImage readPgm(const std::string& path);
GrayImage readPgm(std::FILE* in);

} // namespace orlix
