// Copies of a document printed collated: the print job sees one long document, so copies need no
// session or page handling of their own.
#pragma once

#include "OrlixCore/Job/PageDocument.hpp"

#include <cstdint>
#include <memory>

namespace orlix {

class CopiesDocument final : public PageDocument {
public:
    // copies must be at least 1 (anything else stops the program).
    CopiesDocument(std::shared_ptr<PageDocument> inner, int64_t copies);

    int64_t pageCount() const override;
    PageSizePt pageSizePt(int64_t index) const override;
    GrayImage renderGray(int64_t index, double dpi) override;
    void renderGrayInto(int64_t index, double dpi, GrayImage& out) override;
    bool renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) override;
    bool renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement, GrayBandSink& sink) override;
    void watchCancel(const CancelFlag* cancel) override;
    std::unique_ptr<PageDocument> openCopy() const override;
    bool lastPageHeavy() const override { return inner->lastPageHeavy(); }
    bool pageLooksLight(int64_t index) override { return inner->pageLooksLight(innerIndex(index)); }

    const std::shared_ptr<PageDocument> inner; // held for the object's life
    const int64_t copies;

private:
    // Page i of the copies is this page of the inner document.
    int64_t innerIndex(int64_t index) const;
};

} // namespace orlix
