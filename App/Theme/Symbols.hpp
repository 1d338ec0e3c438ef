// The window's one set of symbols, as path texts. Symbols in the 24-point design box are drawn at a
// font size f filling an f × f box (filled or stroked, as each says); the printer and USB glyphs are
// filled fitted to their own bounds (FilledIcon). A symbol has one name and one drawing wherever it shows.
#pragma once

#include <string>

#include <QColor>
#include <QRectF>

class QPainter;

namespace orlix::Symbols {

// ---- filled, in the design box ----
// A bell with its clapper.
inline constexpr const char* bell =
    "M 12,2 C 8.2,2 5.8,4.9 5.8,8.6 L 5.8,13.6 L 3.6,16.6 L 3.6,18 L 20.4,18 L 20.4,16.6 L 18.2,13.6 "
    "L 18.2,8.6 C 18.2,4.9 15.8,2 12,2 Z M 9.3,19.4 L 14.7,19.4 C 14.7,20.9 13.5,22 12,22 C 10.5,22 9.3,20.9 "
    "9.3,19.4 Z";
// A small solid triangle pointing down: in the design box beside a language's name, fitted to its own
// bounds (FilledIcon) beside the printer's name.
inline constexpr const char* triangleDown = "M 4,7 L 20,7 L 12,18 Z";
// A document sheet with a folded corner.
inline constexpr const char* document = "M 5,2 L 14,2 L 20,8 L 20,22 L 5,22 Z M 14,2 L 14,8 L 20,8 Z";

// ---- stroked, in the design box ----
inline constexpr const char* checkMark = "M 4.5,12.5 L 9.5,17.5 L 19.5,6.5";
// Three lines, and an open tray.
inline constexpr const char* threeLines = "M 4,6.5 L 20,6.5 M 4,12 L 20,12 M 4,17.5 L 20,17.5";
inline constexpr const char* tray =
    "M 3,13 L 6.5,5 L 17.5,5 L 21,13 L 21,19 L 3,19 Z M 3,13 L 8,13 L 9.5,15.5 L 14.5,15.5 L 16,13 L 21,13";
// A pencil and a cross, stroked fitted to their bounds (the round icon buttons).
inline constexpr const char* pencil =
    "M4 20l1.2-4.6L15.8 4.8a2 2 0 0 1 2.8 0l.6.6a2 2 0 0 1 0 2.8L8.6 18.8z M14 6.6l3.4 3.4";
inline constexpr const char* xmark = "M5 5L19 19M19 5L5 19";
// The marks of the notices: a plus, an exclamation mark and a tick.
inline constexpr const char* plus = "M 12,5 L 12,19 M 5,12 L 19,12";
inline constexpr const char* exclamation = "M 12,6 L 12,13 M 12,17.5 L 12,18";
inline constexpr const char* tick = "M 5,12 L 10,17 L 19,7";

// ---- filled, fitted to their own bounds ----
inline constexpr const char* printer =
    "M6 3h12v5H6zM4 9h16a2 2 0 0 1 2 2v6h-4v4H6v-4H2v-6a2 2 0 0 1 2-2zm4 8v3h8v-3zm10-5a1 1 0 1 0 0 2 1 1 0 0 0 0-2z";
inline constexpr const char* usb =
    "M12 1l3 4h-2v9.3l3-2.1V10h-1V7h4v3h-1v3.3l-5 3.5V19a2 2 0 1 1-2 0v-2.2l-5-3.5V11a2 2 0 1 1 2 0v1.2l3 2.1V5H9z";

// The stroked symbol of a platform symbol name ("pencil", "xmark"); empty for a name we do not draw.
std::string named(const std::string& name);

// Fills `glyph` into `box` (its design box scaled onto the square centred in the box), in `color`.
void fill(QPainter& painter, const QRectF& box, const char* glyph, const QColor& color);

// Strokes `glyph` into `box` as `fill` places it, with round caps and joins `lineWidth` wide in the box's points.
void stroke(QPainter& painter, const QRectF& box, const char* glyph, const QColor& color, double lineWidth);

} // namespace orlix::Symbols
