// How a page goes onto its paper: at its actual size, or shrunk to fit inside a margin.
#pragma once

#include <optional>
#include <string_view>

namespace orlix {

enum class PlaceMode { actual, fit };

// "actual" or "fit".
std::string_view rawValue(PlaceMode mode);

// The mode whose raw text is exactly `raw`; none otherwise.
std::optional<PlaceMode> placeModeFromRaw(std::string_view raw);

} // namespace orlix
