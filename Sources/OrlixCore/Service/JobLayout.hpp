// A job's layout (the paper, scaling and pages its options asked for) in the engine's terms.
#pragma once

#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/RenderOptions.hpp"
#include "OrlixCore/Job/SelectedPages.hpp"
#include "SpoolWire/Layout.hpp"

#include <memory>

namespace orlix::JobLayout {

// The pages the layout asks for.
PageChoice pageChoice(const SpoolWire::Layout& layout);

// The document as the layout asks for it: `document` itself when it asks for every page in order,
// else the pages asked for.
std::shared_ptr<PageDocument> selected(std::shared_ptr<PageDocument> document, const SpoolWire::Layout& layout);

// `options` with the layout's paper and scaling.
RenderOptions renderOptions(RenderOptions options, const SpoolWire::Layout& layout);

} // namespace orlix::JobLayout
