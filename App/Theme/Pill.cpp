// The gap sits on the leading side, so on the right in a right-to-left row.
#include "App/Theme/Pill.hpp"

#include <cmath>

#include <QFontMetricsF>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Shows a short text in a tinted, outlined box that shrinks when room is short. The size hint, the
// box, the cut test and the painter share the gap and padding in look_, so their sums must change
// together. Whether the text is cut is worked out anew at each tooltip event, from the current
// text and width.
Pill::Pill(const QString& text, const QColor& color, QWidget* parent) : Pill(text, color, Look{}, parent) {}

Pill::Pill(const QString& text, const QColor& color, const Look& look, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), look_(look) {
    setFont(Fonts::system(look.points, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Pill::setText(const QString& text) {
    // Comes before the early return, so the accessible name is set again even for an unchanged
    // text.
    setAccessibleName(text);
    if (text == text_) return;
    text_ = text;
    // The Maximum policy caps the width at the size hint, so the layout must ask for the hint
    // again when the text changes.
    updateGeometry();
    update();
}

void Pill::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Pill::set(const QString& text, const QColor& color) {
    setText(text);
    setColor(color);
}

QSize Pill::sizeHint() const {
    // A text 40 wide with a gap of 6 and the default padding gives 6 + 40 + 2 * 10 = 66.
    return {look_.gap + static_cast<int>(Painting::textWidth(font(), text_)) + 2 * look_.padX,
            static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + 2 * look_.padY};
}

QRectF Pill::box() const { return Mirror::rect(*this, QRectF(look_.gap, 0, width() - look_.gap, height())); }

bool Pill::isCut() const { return Painting::cut(font(), text_, box().width() - 2 * look_.padX); }

bool Pill::event(QEvent* event) {
    if (PlainText::tipWhenCut(event, *this, text_, [this] { return isCut(); })) return true;
    return QWidget::event(event);
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF b = box();
    Painting::roundedBox(painter, b, 12, withOpacity(color_, 31.0 / 255.0), withOpacity(color_, 0.4), 1);
    Painting::oneLine(painter, b.adjusted(look_.padX, look_.padY, -look_.padX, -look_.padY), text_, font(), color_,
                      Qt::AlignCenter);
}

} // namespace orlix
