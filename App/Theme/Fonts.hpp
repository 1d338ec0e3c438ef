// The window's fonts: the application's text families at a size in points of the design, where one
// point is one logical pixel whatever the screen's or the desktop's text-size setting.
#pragma once

#include <QFont>

namespace orlix::Fonts {

// The system font at `points`, of the given weight (semibold is QFont::DemiBold).
QFont system(double points, QFont::Weight weight = QFont::Normal);

} // namespace orlix::Fonts
