// Painted with the shared one-line helper, aligned to the leading edge of the layout direction.
#include "App/PrinterScreen/OneLineLabel.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "App/Theme/Painting.hpp"

namespace orlix {

// Draws one string itself and keeps its size hint, tooltip and accessible name in step with it.
// Setting a text refreshes all of them, a resize rechecks only the tooltip, and a colour change
// only repaints. Whether the text is cut is measured on demand from the font and the current
// width, not stored.
OneLineLabel::OneLineLabel(const QFont& font, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void OneLineLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateTip();
    updateGeometry();
    update();
}

void OneLineLabel::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

// The comparison is strict: a text 120 wide is cut in a label of 100 but not in one of exactly
// 120.
bool OneLineLabel::isCut() const { return Painting::textWidth(font(), text_) > width(); }

QSize OneLineLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(Painting::textWidth(font(), text_)), static_cast<int>(std::ceil(metrics.height()))};
}

QSize OneLineLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    Painting::oneLine(painter, QRectF(rect()), text_, font(), color_, side | Qt::AlignVCenter);
}

void OneLineLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateTip();
}

// The answer depends on both text and width, so setText and resizeEvent each call this; an empty
// tooltip removes the earlier one.
void OneLineLabel::updateTip() { setToolTip(isCut() ? text_ : QString()); }

}  // namespace orlix
