// The scroll area every screen of the window sits in: white, frameless, scrolling vertically only,
// with the screen's column as its one widget stretched to the area's width.
#pragma once

#include <QScrollArea>
#include <QVBoxLayout>

namespace orlix::ScreenScroll {

// A new scroll area in `parent` holding `column` (which it takes over).
QScrollArea* make(QWidget* column, QWidget* parent);

// A screen filled by such a scroll area: its column, and the stack the screen's content goes in.
struct Filled {
    QScrollArea* area;
    QWidget* column;
    QVBoxLayout* stack;
};
// Fills `screen` with a scroll area whose column is padded `top` and `bottom`, and `leading` and
// `trailing` as spacings of a row, so they change sides in Arabic.
Filled fill(QWidget& screen, int top, int leading, int bottom, int trailing);

} // namespace orlix::ScreenScroll
