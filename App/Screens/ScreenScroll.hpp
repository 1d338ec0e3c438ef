// The scroll area every screen of the window sits in: white, frameless, scrolling vertically only,
// with the screen's column as its one widget stretched to the area's width.
#pragma once

#include <QScrollArea>

namespace orlix::ScreenScroll {

// A new scroll area in `parent` holding `column` (which it takes over).
QScrollArea* make(QWidget* column, QWidget* parent);

} // namespace orlix::ScreenScroll
