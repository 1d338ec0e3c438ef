// The palette of the window and of the updater's status dot, in one place so a colour is named
// once and every view that shows "ready" or "error" shows the same one.
#pragma once

#include <cstdint>

#include <QColor>

namespace orlix {

// A colour from 0xAARRGGBB, the form every colour outside the palette is written in.
inline QColor hexColor(std::uint32_t argb) { return QColor::fromRgba(argb); }

namespace Zavren {

inline const QColor good = hexColor(0xFF2E9E44);  // ready, success
inline const QColor info = hexColor(0xFF2B6CB0);  // information
inline const QColor busy = hexColor(0xFFE88A1A);  // amber: a person is needed
inline const QColor bad = hexColor(0xFFC0392B);   // error
inline const QColor gray = hexColor(0xFF8E8E93);  // offline, neutral

} // namespace Zavren

} // namespace orlix
