/*
 * Keeps a look and a tint and paints the card from them on each repaint; with below at 10, a
 * widget 100 high gets a box 90 high.
 */
#include "App/Theme/CardSurface.hpp"

#include <QPainter>

#include "App/Theme/Painting.hpp"

namespace orlix {

CardSurface::CardSurface(QWidget* parent) : CardSurface(Look{}, parent) {}

CardSurface::CardSurface(const Look& look, QWidget* parent) : QWidget(parent), look_(look) {}

void CardSurface::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

QRectF CardSurface::box() const { return QRectF(0, 0, width(), height() - look_.below); }

void CardSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::card(painter, box(), look_.radius, tint_);
}

} // namespace orlix
