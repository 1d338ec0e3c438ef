/*
 * Turns a page choice into a list of 0-based indices and presents those pages of another document
 * as a document of their own. The list is checked once, on construction; later page calls
 * translate their index through it and forward to the shared inner document. A copy pairs a
 * separate inner document with the same list.
 */
#include "OrlixCore/Job/SelectedPages.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace orlix {

std::vector<int64_t> PageChoice::indices(int64_t pageCount) const {
    std::vector<int64_t> chosen;
    for (int64_t page = 1; page <= pageCount; ++page) {
        if (parity == Parity::odd && page % 2 == 0) continue;
        if (parity == Parity::even && page % 2 == 1) continue;
        // A page is tested against the ranges once, so overlapping ranges never repeat it, and a
        // range with first above last matches nothing.
        const bool inRange = ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [page](const Range& r) {
                                 return r.first <= page && page <= r.last;
                             });
        if (inRange) chosen.push_back(page - 1);
    }
    // For 5 pages, odd and reversed, the list 0, 2, 4 becomes 4, 2, 0.
    if (reverse) std::reverse(chosen.begin(), chosen.end());
    return chosen;
}

SelectedPages::SelectedPages(std::shared_ptr<PageDocument> inner, std::vector<int64_t> indices)
    : inner(std::move(inner)), indices_(std::move(indices)) {
    // The parameter of the same name has been moved from, so the member must be read through this.
    if (this->inner == nullptr) std::abort(); // a precondition, whatever the build
    const int64_t count = this->inner->pageCount();
    for (const int64_t i : indices_)
        if (i < 0 || i >= count) std::abort();
}

int64_t SelectedPages::innerIndex(int64_t index) const {
    if (index < 0 || index >= pageCount()) return inner->pageCount();
    return indices_[static_cast<size_t>(index)];
}

PageSizePt SelectedPages::pageSizePt(int64_t index) const { return inner->pageSizePt(innerIndex(index)); }

GrayImage SelectedPages::renderGray(int64_t index, double dpi) { return inner->renderGray(innerIndex(index), dpi); }

void SelectedPages::renderGrayInto(int64_t index, double dpi, GrayImage& out) {
    inner->renderGrayInto(innerIndex(index), dpi, out);
}

bool SelectedPages::renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) {
    return inner->renderGrayBands(innerIndex(index), dpi, sink);
}

bool SelectedPages::renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement, GrayBandSink& sink) {
    return inner->renderPlacedBands(innerIndex(index), dpi, placement, sink);
}

std::unique_ptr<PageDocument> SelectedPages::openCopy() const {
    std::unique_ptr<PageDocument> copy = inner->openCopy();
    if (!copy) return nullptr;
    // The constructor checks the indices again, so a copy with too few pages stops the program.
    return std::make_unique<SelectedPages>(std::shared_ptr<PageDocument>(std::move(copy)), indices_);
}

} // namespace orlix
