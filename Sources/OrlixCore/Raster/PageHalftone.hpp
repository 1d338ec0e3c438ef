// Halftoning: the placed, toned page becomes the printer's 1-bit raster by an
// ordered dither against the blue-noise matrix, at one step of the coarseness
// ladder. Raster layout: lines rows of width / 8 bytes, leftmost pixel in the
// most significant bit, 1 a black dot.
#pragma once

#include "OrlixCore/Raster/Coarseness.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orlix {

namespace PageHalftone {

// The 1-bit raster of the page at this step. Preconditions (fatal): the page
// width is a multiple of 8 and of step.cell, and step.cell is at least 1.
std::vector<uint8_t> bits(const PlacedPage& page, const Tone& tone, Coarseness step);

} // namespace PageHalftone

// Halftones the pages of one job. It keeps what outlives a page: the
// stroke-weighted rows of the loaded page, computed by the first `bits` call
// and reused by the coarser steps that may follow, and each worker's row
// buffers. Not for use from two threads at once.
class Halftoner {
public:
    Halftoner();
    ~Halftoner();
    Halftoner(Halftoner&&) noexcept;
    Halftoner& operator=(Halftoner&&) noexcept;

    // Takes the next page. The page must stay alive and unchanged until the
    // next load.
    void load(const PlacedPage& page, const Tone& tone);
    // Takes the next page as its rows, each `width` bytes, a null row being
    // paper: a page placed by plain copy is rows of the drawn page, so it need
    // not be copied. Only for a tone of darkness 0, which weighs no strokes.
    // The rows must stay alive and unchanged until the next load.
    void load(std::span<const uint8_t* const> rows, int64_t width, const Tone& tone);

    // Writes the loaded page's raster at this step into out, which holds
    // exactly lines x width / 8 bytes. Same preconditions as PageHalftone::bits.
    void bits(Coarseness step, std::span<uint8_t> out);
    // For a page loaded as rows and handed over in pieces, each piece halftoned as it comes: lines
    // from .. from + rows.size() - 1 take these rows (a null row being paper; they must stay alive
    // until the next load or call) and are written at their place in `out`, sized as for bits, as
    // bits writes them at the finest step (cell 1). No other line is read or written.
    void fineLines(int64_t from, std::span<const uint8_t* const> rows, std::span<uint8_t> out);

private:
    // A worker's buffers for one cell row of a coarse step.
    struct Scratch {
        std::vector<uint8_t> toned;   // one line through the tone curve (curves that fall somewhere)
        std::vector<uint32_t> sums;   // per cell, the toned values summed over the cell row
        std::vector<uint8_t> cellBit; // per pixel column, 0xFF where its cell gets a dot
    };

    void weighLines(int64_t from, int64_t to);
    void fineRow(int64_t y, Scratch& scratch, uint8_t* out) const;
    void coarseRow(int64_t r, Coarseness step, Scratch& scratch, uint8_t* out) const;

    void loadTone(const Tone& tone);

    int64_t width_ = 0, lines_ = 0;
    const uint8_t* gray_ = nullptr; // the loaded page's gray, width_ bytes a row, when it is one piece
    std::vector<uint8_t> paper_;    // a row of paper for the null rows
    Tone tone_{0, Tone::defaultWhitePoint};
    bool weighed_ = false;                  // rowSource_ is complete for the loaded page
    std::vector<const uint8_t*> rowSource_; // per line: the stroke-weighted row (the placed one when unchanged)
    std::vector<uint8_t> weighted_;         // the lines that stroke weighting changed
    // With a curve that never falls, runs from 0 to 255 (every curve Tone
    // makes), the halftone compares gray values themselves: per matrix entry
    // the largest gray value whose toned value the threshold still reaches,
    // and the gray values that tone to pure black and pure white.
    bool direct_ = false;
    std::array<uint8_t, 1024> directTable_{};
    uint8_t blackUpTo_ = 0;   // gray values up to this tone to 0
    uint8_t whiteFrom_ = 255; // gray values from this on tone to 255
    // Each worker's Scratch, kept in the source file so that the thread
    // library's headers stay out of everything that includes this one.
    struct Workers;
    std::unique_ptr<Workers> scratch_;
};

} // namespace orlix
