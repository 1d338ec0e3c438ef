// A layout's members in a JSON object: the header line and the job file both carry them, written
// only where they differ from the default and read back member by member, a member that is not
// what it should be counting as missing.
#pragma once

#include "SpoolWire/Layout.hpp"

#include <nlohmann/json.hpp>

namespace orlix::SpoolWire {

// Adds "pageRanges", "pageSet", "paper", "reverse" and "scaling" to `object` where they are not the default.
void putLayout(nlohmann::json& object, const Layout& layout);

// The layout in `object`'s members; the default for each one missing or unusable.
Layout layoutIn(const nlohmann::json& object);

} // namespace orlix::SpoolWire
