// The one way the window mirrors for a right-to-left language. Every view places, aligns and pads
// through these, in left-to-right terms (leading = left), and never tests the direction itself:
//   - rect: a rectangle given from the left edge, placed from the right edge in a right-to-left widget;
//   - align: an alignment whose left and right mean leading and trailing, made absolute for painting;
//   - margins: a layout's padding by leading and trailing side, kept mirrored through every later
//     change of direction (a Qt layout mirrors its items but not its own margins);
//   - directionOf: the direction a text lays itself out in, which is its own (first strong letter),
//     not the window's; one-line painted texts use it, so "…" stands where the text is cut.
// Drawings on their own canvas (the header band, flags, icons, the printer illustration) keep their
// own left-to-right coordinates and use none of this.
#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

class QLayout;
class QWidget;

namespace orlix::Mirror {

bool rightToLeft(const QWidget& widget);

// `leftToRight`, in the widget's own coordinates, mirrored across the widget's width when it is laid
// out right to left.
QRectF rect(const QWidget& widget, const QRectF& leftToRight);
QRect rect(const QWidget& widget, const QRect& leftToRight);
// The same across a band `width` wide, for a direction given outright.
QRectF rect(double width, Qt::LayoutDirection direction, const QRectF& leftToRight);

// Left (or AlignLeading) as leading and right (or AlignTrailing) as trailing, turned into the absolute
// side for this widget; centred and vertical parts stay. The result carries Qt::AlignAbsolute.
Qt::Alignment align(const QWidget& widget, Qt::Alignment alignment);
inline Qt::Alignment leading(const QWidget& widget) { return align(widget, Qt::AlignLeft); }
inline Qt::Alignment trailing(const QWidget& widget) { return align(widget, Qt::AlignRight); }

// The layout's margins by side: `leading` before its first item in reading order, `trailing` after
// the last. Applied now and again whenever its widget's direction changes or it is laid out.
void margins(QLayout& layout, int leading, int top, int trailing, int bottom);

// The direction of the text's first letter of a strong direction; `otherwise` when it has none (only
// digits, blanks and signs).
Qt::LayoutDirection directionOf(const QString& text, Qt::LayoutDirection otherwise = Qt::LeftToRight);

} // namespace orlix::Mirror
