/*
 * Presents an inner document as its pages repeated end to end, once per copy. Calls about a page
 * reduce the index to the inner document's and forward the rest unchanged, so drawing state,
 * cancellation and errors stay with the inner document.
 */
#include "OrlixCore/Job/CopiesDocument.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>

namespace orlix {

CopiesDocument::CopiesDocument(std::shared_ptr<PageDocument> inner, int64_t copies)
    : inner(std::move(inner)), copies(copies) {
    // The parameter has been moved from by now, hence the member is tested through this.
    assert(this->inner != nullptr);
    assert(copies >= 1);
    if (this->inner == nullptr || copies < 1) std::abort(); // a precondition, whatever the build
}

int64_t CopiesDocument::pageCount() const { return inner->pageCount() * copies; }

// With 3 inner pages, index 4 gives page 1. The floor of 1 prevents a division by zero when the
// inner document is empty.
int64_t CopiesDocument::innerIndex(int64_t index) const { return index % std::max<int64_t>(inner->pageCount(), 1); }

PageSizePt CopiesDocument::pageSizePt(int64_t index) const { return inner->pageSizePt(innerIndex(index)); }

GrayImage CopiesDocument::renderGray(int64_t index, double dpi) { return inner->renderGray(innerIndex(index), dpi); }

void CopiesDocument::renderGrayInto(int64_t index, double dpi, GrayImage& out) {
    inner->renderGrayInto(innerIndex(index), dpi, out);
}

bool CopiesDocument::renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) {
    return inner->renderGrayBands(innerIndex(index), dpi, sink);
}

bool CopiesDocument::renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement,
                                       GrayBandSink& sink) {
    return inner->renderPlacedBands(innerIndex(index), dpi, placement, sink);
}

void CopiesDocument::watchCancel(const CancelFlag* cancel) { inner->watchCancel(cancel); }

std::unique_ptr<PageDocument> CopiesDocument::openCopy() const {
    std::unique_ptr<PageDocument> copy = inner->openCopy();
    // Passing null on would hit the constructor's abort.
    if (!copy) return nullptr;
    return std::make_unique<CopiesDocument>(std::shared_ptr<PageDocument>(std::move(copy)), copies);
}

} // namespace orlix
