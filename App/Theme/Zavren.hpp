// The palette of the window and of the updater's status dot, in one place so a colour is named
// once and every view that shows "ready" or "error" shows the same one. Each colour is made once and
// shared; every colour outside the palette is written as 0xAARRGGBB with hexColor.
#pragma once

#include <cstdint>

#include <QColor>

namespace orlix {

// A colour from 0xAARRGGBB: red bits 16–23, green 8–15, blue 0–7, opacity 24–31, each over 255.
inline QColor hexColor(std::uint32_t argb) { return QColor::fromRgba(argb); }

// A colour with its opacity multiplied by `opacity`.
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

namespace Zavren {

inline const QColor purple = hexColor(0xFF93278F);    // the accent
inline const QColor deep = hexColor(0xFF5E185B);      // the dark accent: headings, titles
inline const QColor wash = hexColor(0xFFF5EAF5);      // hover fill of round icon buttons
inline const QColor tint = hexColor(0xFFF7F2F7);      // light tinted row backgrounds
inline const QColor ink = hexColor(0xFF1A1A1A);       // main text
inline const QColor ink2 = hexColor(0xFF1F1F1F);      // strong text
inline const QColor muted = hexColor(0xFF6B6B6B);     // secondary text
inline const QColor mutedRow = hexColor(0xFF777777);  // labels of label/value rows
inline const QColor line = hexColor(0xFFE6E0E8);      // hairlines and row outlines
inline const QColor tab = hexColor(0xFFF0F0F0);       // tab strip and footer background
inline const QColor tabText = hexColor(0xFF3A3A3A);   // an unselected tab's title and icon
inline const QColor good = hexColor(0xFF2E9E44);      // ready, success
inline const QColor info = hexColor(0xFF2B6CB0);      // information
inline const QColor busy = hexColor(0xFFE88A1A);      // amber: a person is needed
inline const QColor bad = hexColor(0xFFC0392B);       // error
inline const QColor gray = hexColor(0xFF8E8E93);      // offline, neutral
inline const QColor amberText = hexColor(0xFF9A5B06); // warning text
inline const QColor cardLine = hexColor(0x4893278F);  // outline of cards and panels (accent at 72/255)
inline const QColor factLabel = hexColor(0xFF8A808C); // labels of facts, panel titles
inline const QColor factValue = hexColor(0xFF2A2A2A); // values of facts

// The inactive look of the controls.
inline const QColor offText = hexColor(0xFF888888); // disabled text, unchecked box, radio ring off
inline const QColor offFill = hexColor(0xFFEAEAEA); // disabled button fill
inline const QColor offLine = hexColor(0xFFC0C0C0); // disabled button outline

// Colours outside the palette that several views share, named so each is written once.
inline const QColor goodText = hexColor(0xFF1F7A34);   // dark green text: a ready state, "connected", "saved"
inline const QColor rowLine = hexColor(0xFFE3CFE2);    // outline of a tinted row (a job on its way)
inline const QColor chosen = hexColor(0xFFF6ECF6);     // fill of the chosen row of a list
inline const QColor disc = hexColor(0xFFEFE9F0);       // the disc behind a job's icon or place number
inline const QColor headerLine = hexColor(0x5A5E185B); // outline of the header's white buttons
inline const QColor sheen = hexColor(0x12FFFFFF);      // the light that crosses the header

} // namespace Zavren

} // namespace orlix
