// Shrinks in steps of the font size, never below the minimum, then elides.
#include "App/StatusScreen/ShrinkingText.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace orlix {

ShrinkingText::ShrinkingText(QFont font, QColor color, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), color_(std::move(color)), alignment_(alignment) {
    // The height stays at the hint, one line of the full-size font, so shrinking the text does not
    // move its neighbours in a layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ShrinkingText::setText(const QString& text) {
    setToolTip(text);
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void ShrinkingText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ShrinkingText::setMinimumScale(double scale) {
    minimumScale_ = scale;
    update();
}

// Starts from the ratio of the widths and steps down by 0.01: at width 90, full width 100 and
// minimum 0.5 the first try is 0.9, then 0.89 if that still measures too wide. A minimum of 1
// keeps the full size and skips the loop. The font must be sized in points, since pointSizeF gives
// -1 for one sized in pixels.
QFont ShrinkingText::shownFont() const {
    QFont font = font_;
    const double full = QFontMetricsF(font_).horizontalAdvance(text_);
    // Empty text measures 0 and leaves here, before the division by it.
    if (full <= width() || full <= 0) return font;
    // Widths do not scale exactly with the size (hinting): step down until it fits or the minimum.
    double scale = std::max(minimumScale_, width() / full);
    font.setPointSizeF(font_.pointSizeF() * scale);
    while (scale > minimumScale_ && QFontMetricsF(font).horizontalAdvance(text_) > width()) {
        scale = std::max(minimumScale_, scale - 0.01);
        font.setPointSizeF(font_.pointSizeF() * scale);
    }
    return font;
}

QString ShrinkingText::shownText() const {
    return QFontMetricsF(shownFont()).elidedText(text_, Qt::ElideRight, width());
}

QSize ShrinkingText::sizeHint() const {
    const QFontMetricsF metrics(font_);
    // Rounded up, so that at the hinted width the text fits unshrunk.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize ShrinkingText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ShrinkingText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(shownFont());
    painter.setPen(color_);
    // Swaps left and right in a right-to-left layout; the vertical part of the alignment is
    // dropped, as the line is centred vertically.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment_ & Qt::AlignHorizontal_Mask);
    painter.drawText(QRectF(rect()), static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shownText());
}

} // namespace orlix
