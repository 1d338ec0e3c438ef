// The gap sits on the leading side, so on the right in a right-to-left row.
#include "App/Overlays/Chip.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QStyle>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

Chip::Chip(const QString& text, const QColor& color, QWidget* parent) : QWidget(parent) {
    setFont(Fonts::system(points, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(text, color);
}

void Chip::set(const QString& text, const QColor& color) {
    setAccessibleName(text);
    if (text == text_ && color == color_) return;
    text_ = text;
    color_ = color;
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const {
    return {gap + static_cast<int>(Painting::textWidth(font(), text_)) + 2 * padX,
            static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + 2 * padY};
}

QRectF Chip::box() const {
    const QRect leftToRight(gap, 0, width() - gap, height());
    return QRectF(QStyle::visualRect(layoutDirection(), rect(), leftToRight));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF b = box();
    Painting::roundedBox(painter, b, 12, withOpacity(color_, 31.0 / 255.0), withOpacity(color_, 0.4), 1);
    Painting::oneLine(painter, b.adjusted(padX, padY, -padX, -padY), text_, font(), color_, Qt::AlignCenter);
}

} // namespace orlix
