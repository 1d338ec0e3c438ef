// Drawing helpers the controls share: a rounded box with its outline inside the widget's rectangle,
// the card look every card and panel is drawn in, and a one-line text cut at its end with an ellipsis.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace orlix::Painting {

// A box of `rect` with corners of `radius`: filled, then its outline `lineWidth` wide drawn inside.
void roundedBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& outline,
                double lineWidth);

// The card look: a white box of `radius` with the card-line outline 1.2 points wide, the white
// tinted first with `tint` when it is not transparent.
void card(QPainter& painter, const QRectF& rect, double radius = 12, const QColor& tint = Qt::transparent);

// One line of text in `rect`, laid out in the text's own direction (Mirror::directionOf) and cut at its
// end with "…" when it does not fit, so the "…" stands where the text is cut: at the right of a Latin
// name, at the left of an Arabic one, whatever the window's direction. `alignment` is the side of
// `rect` the line keeps to, as seen (Mirror::align turns leading and trailing into sides).
void oneLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
             Qt::Alignment alignment);

// The text's width in the font, in points.
double textWidth(const QFont& font, const QString& text);
// The text does not fit on one line `width` points wide.
bool cut(const QFont& font, const QString& text, double width);

} // namespace orlix::Painting
