// The path texts the printer tab draws: the printer and USB glyphs (filled, fitted to their own
// bounds) and our own drawings of the small symbols the cards name (pencil, cross, a small downward
// triangle), each in the 24-point design box.
#pragma once

#include <string>

namespace orlix::Glyphs {

inline constexpr const char* printer =
    "M6 3h12v5H6zM4 9h16a2 2 0 0 1 2 2v6h-4v4H6v-4H2v-6a2 2 0 0 1 2-2zm4 8v3h8v-3zm10-5a1 1 0 1 0 0 2 1 1 0 0 0 0-2z";
inline constexpr const char* usb =
    "M12 1l3 4h-2v9.3l3-2.1V10h-1V7h4v3h-1v3.3l-5 3.5V19a2 2 0 1 1-2 0v-2.2l-5-3.5V11a2 2 0 1 1 2 0v1.2l3 2.1V5H9z";

// Stroked symbols.
inline constexpr const char* pencil =
    "M4 20l1.2-4.6L15.8 4.8a2 2 0 0 1 2.8 0l.6.6a2 2 0 0 1 0 2.8L8.6 18.8z M14 6.6l3.4 3.4";
inline constexpr const char* xmark = "M5 5L19 19M19 5L5 19";
// Filled.
inline constexpr const char* triangleDown = "M3 6h18l-9 12z";

// The stroked symbol of a symbol name ("pencil", "xmark"); empty for a name we do not draw.
inline std::string symbol(const std::string& name) {
    if (name == "pencil") return pencil;
    if (name == "xmark") return xmark;
    return {};
}

} // namespace orlix::Glyphs
