/*
 * Carries a job's layout over to the engine: pageChoice() turns the page ranges, set and order
 * into a PageChoice, selected() applies that choice to a document, and renderOptions() sets paper
 * and scaling.
 */
#include "OrlixCore/Service/JobLayout.hpp"

#include <utility>

namespace orlix::JobLayout {

PageChoice pageChoice(const SpoolWire::Layout& layout) {
    PageChoice choice;
    // A text that gives no ranges leaves the list empty, which selected() takes as no limit by
    // range.
    if (const auto ranges = SpoolWire::pageRanges(layout.pageRanges))
        for (const auto& range : *ranges) choice.ranges.push_back({range.first, range.last});
    switch (layout.pageSet) {
    case SpoolWire::PageSet::all: choice.parity = PageChoice::Parity::all; break;
    case SpoolWire::PageSet::odd: choice.parity = PageChoice::Parity::odd; break;
    case SpoolWire::PageSet::even: choice.parity = PageChoice::Parity::even; break;
    }
    choice.reverse = layout.reverse;
    return choice;
}

std::shared_ptr<PageDocument> selected(std::shared_ptr<PageDocument> document, const SpoolWire::Layout& layout) {
    const PageChoice choice = pageChoice(layout);
    if (choice.ranges.empty() && choice.parity == PageChoice::Parity::all && !choice.reverse) return document;
    // The page count has to be read before document is moved into the new object on the next line.
    std::vector<int64_t> indices = choice.indices(document->pageCount());
    return std::make_shared<SelectedPages>(std::move(document), std::move(indices));
}

// Works on its own copy of options, so settings other than paper and scaling pass through as
// given.
RenderOptions renderOptions(RenderOptions options, const SpoolWire::Layout& layout) {
    options.paper = paperKindFromRaw(layout.paper);
    switch (layout.scaling) {
    case SpoolWire::Scaling::automatic: options.scaling = PageScaling::automatic; break;
    case SpoolWire::Scaling::fit: options.scaling = PageScaling::fit; break;
    case SpoolWire::Scaling::none: options.scaling = PageScaling::none; break;
    }
    return options;
}

} // namespace orlix::JobLayout
