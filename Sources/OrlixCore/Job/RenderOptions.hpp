// The print settings of one job, as the renderer reads them. Kept apart so the settings file and the
// service can name them without pulling in the renderer.
#pragma once

#include "OrlixCore/Capt/PaperKind.hpp"

#include <cstdint>
#include <optional>

namespace orlix {

// How a job's pages are scaled to their paper. automatic: a page larger than the paper it prints on
// but was not made for is shrunk to fit, and the full-bleed rule applies; fit: every page is fitted
// inside the margin; none: no page is ever scaled (what falls off the printable area is cut off).
enum class PageScaling { automatic, fit, none };

struct RenderOptions {
    // The printer's memory budget for one compressed page, in bytes.
    static constexpr int64_t defaultPageBudget = 1'450'000;

    int64_t darkness = 0;           // tone step, -5 to 5; 0 is neutral
    bool fullBleedFit = true;       // fit pages whose ink reaches the edges, or would be cut off, inside the margin
    double fullBleedMarginMm = 5.0; // margin for that fitting, or the paper's unprintable edge where wider
    int64_t pageBudget = defaultPageBudget;
    std::optional<PaperKind> paper;               // the paper the person chose for every page; none: each its own
    PageScaling scaling = PageScaling::automatic; // how the person asked the pages to be scaled

    RenderOptions() = default;
    RenderOptions(int64_t darkness, bool fullBleedFit, double fullBleedMarginMm)
        : darkness(darkness), fullBleedFit(fullBleedFit), fullBleedMarginMm(fullBleedMarginMm) {}

    friend bool operator==(const RenderOptions&, const RenderOptions&) = default;
};

} // namespace orlix
