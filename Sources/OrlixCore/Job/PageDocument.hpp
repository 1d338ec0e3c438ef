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
    // From now on a raised `cancel` stops the page being drawn, which then throws PageCanceled
    // (PageLimits.hpp); nullptr lets pages run to their end again. The flag must outlive its use here.
    // A document drawn too quickly to need stopping keeps the default, which ignores the flag.
    virtual void watchCancel(const CancelFlag* cancel) { (void)cancel; }
    // Another handle on the same document, with its own drawing state, so that another thread can
    // draw pages of it at the same time as this one; each page comes out as this handle draws it.
    // None (the default) when the document cannot be shared that way. May be called from any thread.
    virtual std::unique_ptr<PageDocument> openCopy() const { return nullptr; }
};

} // namespace orlix
