// Raw texts of the placement modes, as settings and logs carry them.
#include "OrlixCore/Raster/PlaceMode.hpp"

namespace orlix {

std::string_view rawValue(PlaceMode mode) { return mode == PlaceMode::fit ? "fit" : "actual"; }

std::optional<PlaceMode> placeModeFromRaw(std::string_view raw) {
    if (raw == "actual") return PlaceMode::actual;
    if (raw == "fit") return PlaceMode::fit;
    return std::nullopt;
}

} // namespace orlix
