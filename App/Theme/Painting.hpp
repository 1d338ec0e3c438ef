// Drawing helpers the controls share: a rounded box with its outline inside the widget's rectangle,
// and a one-line text cut at its end with an ellipsis.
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

// One line of text in `rect`, cut at its end with "…" when it does not fit.
void oneLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
             Qt::Alignment alignment);

// The text's width in the font, in points.
double textWidth(const QFont& font, const QString& text);

} // namespace orlix::Painting
