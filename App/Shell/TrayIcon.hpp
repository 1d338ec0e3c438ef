// The drawn tray icon: the purple tile with its "Z", a dot in the selected printer's state colour at
// the bottom right and, while notices are unseen, a red bell dot at the top right. Drawn rather than
// shipped as files because the dot takes any colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace orlix::TrayIcon {

// The icon's size in points; every position below is in these units.
inline constexpr int points = 18;

// The tile, the bell dot and their outline.
inline const QColor tile = QColor::fromRgbF(0.576f, 0.153f, 0.561f);
inline const QColor bellDot = QColor::fromRgbF(0.898f, 0.224f, 0.208f);

// The icon drawn at `pixels` x `pixels` (18 for one pixel per point, 36 for two), transparent around
// the tile.
QImage render(int pixels, const QColor& dot, bool bell);

// The icon at 18 x 18 and 36 x 36, for ordinary and high-density trays.
QIcon image(const QColor& dot, bool bell);

} // namespace orlix::TrayIcon
