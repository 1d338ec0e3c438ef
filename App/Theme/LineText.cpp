// The tooltip follows the text and the width. Painting goes through the shared one-line helper, which
// lays the text out in its own direction; the widget's direction only says which side it keeps to.
#include "App/Theme/LineText.hpp"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"

namespace orlix {

LineText::LineText(const QFont& font, const QColor& color, QWidget* parent) : LineText(font, color, Look{}, parent) {}

LineText::LineText(const QFont& font, const QColor& color, const Look& look, QWidget* parent)
    : QWidget(parent), color_(color), look_(look) {
    setFont(font);
    setSizePolicy(look.expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LineText::setText(const QString& text) {
    setAccessibleName(text);
    if (text == text_) return;
    text_ = text;
    updateTip();
    updateGeometry();
    update();
}

void LineText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void LineText::setMinimumScale(double scale) {
    look_.minimumScale = scale;
    update();
}

bool LineText::isCut() const { return Painting::cut(font(), text_, width()); }

QFont LineText::shownFont() const {
    QFont shown = font();
    const double full = QFontMetricsF(font()).horizontalAdvance(text_);
    if (look_.minimumScale >= 1 || full <= width() || full <= 0) return shown;
    // Widths do not scale exactly with the size (hinting): step down until it fits or the minimum.
    double scale = std::max(look_.minimumScale, width() / full);
    shown.setPointSizeF(font().pointSizeF() * scale);
    while (scale > look_.minimumScale && QFontMetricsF(shown).horizontalAdvance(text_) > width()) {
        scale = std::max(look_.minimumScale, scale - 0.01);
        shown.setPointSizeF(font().pointSizeF() * scale);
    }
    return shown;
}

QString LineText::shownText() const { return QFontMetricsF(shownFont()).elidedText(text_, Qt::ElideRight, width()); }

QSize LineText::sizeHint() const {
    return {static_cast<int>(Painting::textWidth(font(), text_)),
            static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

QSize LineText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LineText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Qt::Alignment side = Mirror::align(*this, look_.alignment & Qt::AlignHorizontal_Mask);
    Painting::oneLine(painter, QRectF(rect()), text_, shownFont(), color_, side | Qt::AlignVCenter);
}

void LineText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateTip();
}

void LineText::updateTip() {
    const bool shown = look_.tip == Tip::always || (look_.tip == Tip::whenCut && isCut());
    PlainText::setTip(*this, shown ? text_ : QString());
}

} // namespace orlix
