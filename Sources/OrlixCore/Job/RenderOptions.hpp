// The print settings of one job, as the renderer reads them. Kept apart so the settings file and the
// service can name them without pulling in the renderer.
#pragma once

#include <cstdint>

namespace orlix {

struct RenderOptions {
    // The printer's memory budget for one compressed page, in bytes.
    static constexpr int64_t defaultPageBudget = 1'450'000;

    int64_t darkness = 0;           // tone step, -5 to 5; 0 is neutral
    bool fullBleedFit = true;       // fit pages whose ink reaches the edges, or would be cut off, inside the margin
    double fullBleedMarginMm = 5.0; // margin for that fitting, or the paper's unprintable edge where wider
    int64_t pageBudget = defaultPageBudget;

    RenderOptions() = default;
    RenderOptions(int64_t darkness, bool fullBleedFit, double fullBleedMarginMm)
        : darkness(darkness), fullBleedFit(fullBleedFit), fullBleedMarginMm(fullBleedMarginMm) {}

    friend bool operator==(const RenderOptions&, const RenderOptions&) = default;
};

} // namespace orlix
