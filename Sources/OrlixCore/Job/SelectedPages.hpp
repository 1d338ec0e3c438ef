// The pages of a document a job asked for, in the order asked: the print job sees a document of
// those pages only, so page ranges, odd or even pages and reversed order need no handling of their own.
#pragma once

#include "OrlixCore/Job/PageDocument.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace orlix {

struct PageChoice {
    struct Range {
        int64_t first = 1; // page numbers from 1, both ends included
        int64_t last = std::numeric_limits<int64_t>::max();
    };
    enum class Parity { all, odd, even };

    std::vector<Range> ranges; // empty: every page
    Parity parity = Parity::all;
    bool reverse = false;

    // The 0-based indices of the chosen pages of a document of `pageCount` pages, in printing
    // order: the pages in any range, of the parity asked, in document order or last first.
    std::vector<int64_t> indices(int64_t pageCount) const;
};

class SelectedPages final : public PageDocument {
public:
    // Every index must be a page of `inner` (anything else stops the program).
    SelectedPages(std::shared_ptr<PageDocument> inner, std::vector<int64_t> indices);

    int64_t pageCount() const override { return static_cast<int64_t>(indices_.size()); }
    PageSizePt pageSizePt(int64_t index) const override;
    GrayImage renderGray(int64_t index, double dpi) override;
    void renderGrayInto(int64_t index, double dpi, GrayImage& out) override;
    bool renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) override;
    bool renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement, GrayBandSink& sink) override;
    void watchCancel(const CancelFlag* cancel) override { inner->watchCancel(cancel); }
    std::unique_ptr<PageDocument> openCopy() const override;
    bool lastPageHeavy() const override { return inner->lastPageHeavy(); }
    bool pageLooksLight(int64_t index) override { return inner->pageLooksLight(innerIndex(index)); }

    const std::shared_ptr<PageDocument> inner; // held for the object's life

private:
    // Page `index` of the selection is this page of the inner document; an index beyond the
    // selection goes to the inner document's page count, which the inner document refuses as missing.
    int64_t innerIndex(int64_t index) const;

    std::vector<int64_t> indices_;
};

} // namespace orlix
