// Padded 10 points left and right and 3 above and below its one line of text.
#include "App/Theme/Pill.hpp"

#include <cmath>

#include <QFontMetricsF>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

Pill::Pill(const QString& text, const QColor& color, QWidget* parent) : QWidget(parent), text_(text), color_(color) {
    setFont(Fonts::system(11.5, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void Pill::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void Pill::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize Pill::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(Painting::textWidth(font(), text_) + 20)),
            static_cast<int>(std::ceil(metrics.height() + 6))};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect()), 12, withOpacity(color_, 31.0 / 255.0), withOpacity(color_, 0.4), 1);
    Painting::oneLine(painter, QRectF(rect()).adjusted(10, 0, -10, 0), text_, font(), color_, Qt::AlignCenter);
}

} // namespace orlix
