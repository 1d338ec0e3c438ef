#include "OrlixCore/Job/PageRenderer.hpp"

#include "OrlixCore/Capt/HiScoa.hpp"
#include "OrlixCore/Capt/HiScoaParams.hpp"
#include "OrlixCore/Job/BandedPage.hpp"
#include "OrlixCore/Job/PagePaper.hpp"
#include "OrlixCore/Job/PlacedBands.hpp"
#include "OrlixCore/Raster/Coarseness.hpp"
#include "OrlixCore/Raster/PageAnalysis.hpp"
#include "OrlixCore/Raster/PageMemory.hpp"

#include <optional>
#include <span>
#include <utility>

namespace orlix {

PageRenderer::PageRenderer(RenderOptions options) : options(options) {}

PageRenderer::PageRenderer(const PageRenderer& other)
    : options(other.options), keepWholePages_(other.keepWholePages_) {}

PageRenderer& PageRenderer::operator=(const PageRenderer& other) {
    options = other.options;
    keepWholePages_ = other.keepWholePages_;
    return *this;
}

PageRenderer::~PageRenderer() = default;

RenderedPage PageRenderer::render(PageDocument& document, int64_t index) {
    if (!buffers_) buffers_ = std::make_unique<PageBuffers>();
    PageBuffers& b = *buffers_;

    const PagePaper paper = PagePaper::of(document.pageSizePt(index), options.paper);
    const CaptPage& page = paper.page;
    const bool otherSize = paper.otherSize;
    const double dpi = static_cast<double>(CaptPage::dpi);

    // Most pages are halftoned band by band as they are drawn; a page to fit is drawn again at its
    // fitted size, the same way; the rest, and a page over the budget at the first step, are drawn
    // again whole.
    int firstStep = 0;
    {
        BandedPage banded(page, paper.foreign, options, fullBleedEdgeMm, b);
        if (document.renderGrayBands(index, dpi, banded)) {
            const std::span<const uint8_t> raster = banded.finish();
            HiScoa::encode(raster, page.lines, HiScoaParams::standard(page.widthPx / 8), b.bands, b.stream);
            if (static_cast<int64_t>(b.stream.size()) <= options.pageBudget)
                return RenderedPage(CaptPageData(page, Bytes(b.stream.begin(), b.stream.end())), 0, PlaceMode::actual,
                                    otherSize);
            firstStep = 1;
        } else if (banded.toFit()) {
            if (std::optional<RenderedPage> fitted = renderFitted(document, index, paper, banded.shape()))
                return std::move(*fitted);
        }
    }

    document.renderGrayInto(index, dpi, b.gray);

    PlaceMode mode = options.scaling == PageScaling::fit ? PlaceMode::fit : PlaceMode::actual;
    const bool mayFit = options.scaling == PageScaling::automatic;
    // A page larger than the paper it was not made for is fitted to it.
    if (mayFit && paper.foreign && (b.gray.width > page.widthPx || b.gray.height > page.lines)) mode = PlaceMode::fit;
    // Ink near the edges, or ink the printable area would cut off at actual size (it leaves wider
    // margins than the edge test on some papers), is fitted rather than lost.
    if (mayFit && mode == PlaceMode::actual && options.fullBleedFit &&
        (PageAnalysis::isFullBleed(b.gray, fullBleedEdgeMm) || PageAnalysis::cutsInk(b.gray, page)))
        mode = PlaceMode::fit;
    if (mode == PlaceMode::fit && firstStep == 0) {
        if (std::optional<RenderedPage> fitted = renderFitted(document, index, paper, b.gray)) {
            if (!keepWholePages_) std::vector<uint8_t>().swap(b.gray.pixels);
            return std::move(*fitted);
        }
    }

    const Tone tone(options.darkness, Tone::defaultWhitePoint);
    // A page placed by plain copy is halftoned straight from the drawn rows, saving a pass over
    // two page-sized buffers; stroke weighting reads neighbouring rows, so it works on a copy.
    if (tone.darkness == 0 && Placer::window(b.gray, page, mode, options.fullBleedMarginMm, b.rows)) {
        b.halftoner.load(b.rows, page.widthPx, tone);
    } else {
        b.placer.place(b.gray, page, mode, options.fullBleedMarginMm, b.placed);
        b.halftoner.load(b.placed, tone);
    }
    Compressed c = compressLoaded(page, options.pageBudget, b, firstStep);
    if (!keepWholePages_) {
        std::vector<uint8_t>().swap(b.gray.pixels);
        std::vector<uint8_t>().swap(b.placed.gray);
    }
    return RenderedPage(std::move(c.data), c.step, mode, otherSize);
}

std::optional<RenderedPage> PageRenderer::renderFitted(PageDocument& document, int64_t index, const PagePaper& paper,
                                                       const GrayImage& shape) {
    PageBuffers& b = *buffers_;
    const CaptPage& page = paper.page;
    const double dpi = static_cast<double>(CaptPage::dpi);
    const PlacedPage::Placement at = PlacedPage::placement(shape, page, PlaceMode::fit, options.fullBleedMarginMm);
    // A page that fits as it stands is only centred, copied whole pixels at a time as at actual size.
    if (at.empty || at.scale == 1.0) return std::nullopt;
    const CanvasPlacement canvas{page.widthPx, page.lines, at.scale, at.x, at.y};
    const Tone tone(options.darkness, Tone::defaultWhitePoint);
    int firstStep = 0;
    if (tone.darkness == 0) {
        PlacedBands bands(page, PlacedBands::Into::raster, b);
        if (!document.renderPlacedBands(index, dpi, canvas, bands)) return std::nullopt;
        const std::span<const uint8_t> raster = bands.finish();
        HiScoa::encode(raster, page.lines, HiScoaParams::standard(page.widthPx / 8), b.bands, b.stream);
        if (static_cast<int64_t>(b.stream.size()) <= options.pageBudget)
            return RenderedPage(CaptPageData(page, Bytes(b.stream.begin(), b.stream.end())), 0, PlaceMode::fit,
                                paper.otherSize);
        firstStep = 1;
    }
    PlacedBands whole(page, PlacedBands::Into::canvas, b);
    if (!document.renderPlacedBands(index, dpi, canvas, whole)) return std::nullopt;
    whole.finish();
    b.halftoner.load(b.placed, tone);
    Compressed c = compressLoaded(page, options.pageBudget, b, firstStep);
    if (!keepWholePages_) std::vector<uint8_t>().swap(b.placed.gray);
    return RenderedPage(std::move(c.data), c.step, PlaceMode::fit, paper.otherSize);
}

PageRenderer::Compressed PageRenderer::compress(const PlacedPage& page, const Tone& tone, int64_t budget) {
    PageBuffers buffers;
    return compress(page, tone, budget, buffers);
}

PageRenderer::Compressed PageRenderer::compress(const PlacedPage& page, const Tone& tone, int64_t budget,
                                                PageBuffers& b) {
    b.halftoner.load(page, tone);
    return compressLoaded(page.page, budget, b, 0);
}

PageRenderer::Compressed PageRenderer::compressLoaded(const CaptPage& page, int64_t budget, PageBuffers& b,
                                                      int firstStep) {
    const int64_t lineSize = page.widthPx / 8;
    const size_t rasterBytes = static_cast<size_t>(lineSize * page.lines);
    if (b.raster.size() < rasterBytes) PageMemory::resizeFresh(b.raster, rasterBytes);
    const std::span<uint8_t> raster(b.raster.data(), rasterBytes);
    const HiScoaParams params = HiScoaParams::standard(lineSize);

    const int last = static_cast<int>(Coarseness::ladder.size()) - 1;
    for (int step = firstStep;; ++step) {
        b.halftoner.bits(Coarseness::ladder[static_cast<size_t>(step)], raster);
        HiScoa::encode(raster, page.lines, params, b.bands, b.stream);
        if (static_cast<int64_t>(b.stream.size()) <= budget || step == last) {
            // The session keeps a page until it is printed, so it gets a stream of its own, sized
            // to fit; the working stream stays with the buffers for the next page.
            return Compressed{CaptPageData(page, Bytes(b.stream.begin(), b.stream.end())), step};
        }
    }
}

} // namespace orlix
