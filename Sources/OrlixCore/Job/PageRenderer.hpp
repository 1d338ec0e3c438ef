// One document page to compressed printer data: matched to a paper, drawn to gray at 600 dpi,
// placed actual size or fitted, toned, halftoned and compressed, coarsening the halftone step by
// step until the page fits the printer's memory budget.
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Job/PageBuffers.hpp"
#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/RenderOptions.hpp"
#include "OrlixCore/Job/RenderedPage.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace orlix {

struct PagePaper;

class PageRenderer {
public:
    // Ink this close to an edge makes a matched page a full-bleed page.
    static constexpr double fullBleedEdgeMm = 3.0;

    RenderOptions options;

    explicit PageRenderer(RenderOptions options = {});
    // A copy takes the options only: page buffers belong to one renderer and are never shared.
    PageRenderer(const PageRenderer& other);
    PageRenderer& operator=(const PageRenderer& other);
    PageRenderer(PageRenderer&&) noexcept = default;
    PageRenderer& operator=(PageRenderer&&) noexcept = default;
    ~PageRenderer();

    // Page `index` (from 0) ready to send. Throws the document's error when the page cannot be
    // drawn. The renderer's page buffers are reused from one call to the next.
    RenderedPage render(PageDocument& document, int64_t index);

    // False: the page-sized buffers of a page drawn whole (rare: most pages are drawn band by band)
    // are let go once it is made, for a renderer among several whose kept pages would add up.
    void keepWholePages(bool keep) { keepWholePages_ = keep; }

    struct Compressed {
        CaptPageData data; // the page's geometry and stream
        int step;          // index in Coarseness::ladder of the step used
    };

    // The first ladder step whose stream is at most `budget` bytes, or the last step whatever its
    // size. The static form works in buffers of its own; the other reuses `buffers`.
    static Compressed compress(const PlacedPage& page, const Tone& tone, int64_t budget);
    static Compressed compress(const PlacedPage& page, const Tone& tone, int64_t budget, PageBuffers& buffers);

private:
    // The page drawn at its fitted place on its paper (not resampled from the page drawn at its own
    // size, `shape`), band by band; none when the document cannot draw it so, or the fitted page is
    // not scaled (it is then copied as at actual size).
    std::optional<RenderedPage> renderFitted(PageDocument& document, int64_t index, const PagePaper& paper,
                                             const GrayImage& shape);
    // The ladder run over the page already loaded into `buffers.halftoner`, from `firstStep` (the
    // steps before it are known to be over the budget).
    static Compressed compressLoaded(const CaptPage& page, int64_t budget, PageBuffers& buffers, int firstStep);

    std::unique_ptr<PageBuffers> buffers_; // made at the first page, kept for the renderer's life
    bool keepWholePages_ = true;
};

} // namespace orlix
