// The three text styles: h1 (15-point semibold, the dark accent), body (14-point, ink) and muted
// (12.5-point or a size the view names, the muted grey). Each gives a new label; the view that uses
// it sets the spacing around it. Every label shows its text as typed (PlainText), and keeps its colour
// inside a button too.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orlix::TextStyles {

QLabel* h1(const QString& text, QWidget* parent = nullptr);
QLabel* body(const QString& text, QWidget* parent = nullptr);
QLabel* muted(const QString& text, QWidget* parent = nullptr, double points = 12.5);
// An empty label in a size, weight and colour of the view's own.
QLabel* label(double points, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);

// A label's text colour.
void setColor(QLabel& label, const QColor& color);

} // namespace orlix::TextStyles
