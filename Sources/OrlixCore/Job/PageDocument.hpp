// What the engine needs of a document: page count, page sizes, pages drawn to gray.
#pragma once

#include "OrlixCore/Capt/CancelFlag.hpp"
#include "OrlixCore/Raster/GrayImage.hpp"

#include <cstdint>
#include <memory>

namespace orlix {

struct PageSizePt {
    double width = 0;
    double height = 0;
};

// Where a page is drawn onto a canvas (a paper's printable raster) of `width` x `height` pixels:
// `scale` times its size at the resolution, its top-left corner at (x, y) of the canvas, in pixels and
// not rounded. A canvas pixel shows the page when its centre lies within the placed page; the rest
// is paper.
struct CanvasPlacement {
    int64_t width = 0, height = 0;
    double scale = 1.0, x = 0, y = 0;
};

// Takes a page as it is drawn, band after band from the top, so that it is never held whole.
class GrayBandSink {
public:
    virtual ~GrayBandSink() = default;
    // The page's size in pixels (and whether it is turned), before any band; false: not band by
    // band after all (nothing is drawn).
    virtual bool begin(int64_t width, int64_t height, bool rotated) = 0;
    // Rows [top, top + band.height) of the page, `band.width` wide. The band's pixels are the
    // document's and change after the call. False stops the drawing there.
    virtual bool band(const GrayImage& band, int64_t top) = 0;
};

// A second base of the error a document's opener throws when the file can never be printed, whatever
// is tried again: it is no document of the kind at all, or locked. Failures that may pass (a file that
// cannot be read just now, memory) do not carry it.
class UnusableDocument {
public:
    virtual ~UnusableDocument() = default;
};

class PageDocument {
public:
    virtual ~PageDocument() = default;
    virtual int64_t pageCount() const = 0;
    // 0-based page index; size in points.
    virtual PageSizePt pageSizePt(int64_t index) const = 0;
    // Draws the page at dpi; throws the document's error when it cannot.
    virtual GrayImage renderGray(int64_t index, double dpi) = 0;
    // The same drawing into `out`, reusing its pixel storage when it is large enough, so a
    // job touches fresh page-sized memory once rather than for every page.
    virtual void renderGrayInto(int64_t index, double dpi, GrayImage& out) { out = renderGray(index, dpi); }
    // The same drawing handed to `sink` band by band, each band's pixels the same as the same rows of
    // renderGray's page. True when every band went to the sink; false when the sink declined or
    // stopped, or this document does not draw that way (the default: nothing is drawn). Throws as
    // renderGray does.
    virtual bool renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) {
        (void)index, (void)dpi, (void)sink;
        return false;
    }
    // The page drawn at `placement` instead of at its own size, handed to `sink` band by band: begin is
    // told the canvas's size, and bands are rows of the canvas (rows the page does not reach may be
    // left out: they are paper). The drawing is made at that scale, not resampled from the page drawn
    // at its own size. Returns and throws as renderGrayBands; the default draws nothing.
    virtual bool renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement, GrayBandSink& sink) {
        (void)index, (void)dpi, (void)placement, (void)sink;
        return false;
    }
    // From now on a raised `cancel` stops the page being drawn, which then throws PageCanceled
    // (PageLimits.hpp); nullptr lets pages run to their end again. The flag must outlive its use here.
    // A document drawn too quickly to need stopping keeps the default, which ignores the flag.
    virtual void watchCancel(const CancelFlag* cancel) { (void)cancel; }
    // Another handle on the same document, with its own drawing state, so that another thread can
    // draw pages of it at the same time as this one; each page comes out as this handle draws it.
    // None (the default) when the document cannot be shared that way. May be called from any thread.
    virtual std::unique_ptr<PageDocument> openCopy() const { return nullptr; }
    // True when the page drawn last took page-sized memory (pictures, or figures that cannot be cut
    // into bands), so that pages drawn side by side should be few; false when it did not, or when
    // the document cannot tell.
    virtual bool lastPageHeavy() const { return false; }
    // True when nothing in the page, at a glance and before it is drawn, calls for page-sized memory
    // (it shows no image); false when it does, or the document cannot tell at a glance (the default).
    virtual bool pageLooksLight(int64_t index) {
        (void)index;
        return false;
    }
};

} // namespace orlix
