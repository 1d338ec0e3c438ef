// The push button's look per state, drawn over the whole widget.
#include "App/Theme/ZavrenButton.hpp"

#include <algorithm>
#include <cmath>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Paints a push button from its enabled state, its primary flag and its current rectangle. The
// fixed size policy makes layouts use exactly sizeHint(), so a new minimum width has to go through
// updateGeometry(), while a new primary flag needs just a repaint. The size hint, the tooltip test
// and the painting share the same `padding` and have to change together. An empty action is left
// unconnected, because calling an empty std::function throws.
ZavrenButton::ZavrenButton(const QString& text, const Look& look, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), primary_(look.primary), minWidth_(look.minWidth) {
    setText(text);
    setEnabled(look.enabled);
    setFont(Fonts::system(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void ZavrenButton::setPrimary(bool primary) {
    if (primary == primary_) return;
    primary_ = primary;
    update();
}

void ZavrenButton::setMinWidth(double minWidth) {
    minWidth_ = minWidth;
    updateGeometry();
}

QSize ZavrenButton::sizeHint() const {
    // The wider of minimum and padded label wins, rounded up so that a label fits its own hint: a
    // text 50.3 wide gives 86.3 and so 87, unless the minimum is larger.
    const double w = std::max(minWidth_, Painting::textWidth(font(), text()) + 2 * padding);
    return {static_cast<int>(std::ceil(w)), static_cast<int>(minHeight)};
}

bool ZavrenButton::event(QEvent* event) {
    // A text cut to the button's width shows whole in the tooltip.
    if (PlainText::tipWhenCut(event, *this, text(),
                              [this] { return Painting::cut(font(), text(), width() - 2 * padding); }))
        return true;
    return QAbstractButton::event(event);
}

void ZavrenButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor text = Zavren::offText, fill = Zavren::offFill, outline = Zavren::offLine;
    if (isEnabled()) {
        text = primary_ ? Qt::white : Zavren::deep;
        fill = primary_ ? Zavren::purple : Qt::white;
        outline = primary_ ? Zavren::deep : Zavren::purple;
    }
    Painting::roundedBox(painter, QRectF(rect()), 9, fill, outline, 1.2);
    // The text area is width() less twice the padding, the same width event() cuts to when it
    // decides on a tooltip.
    Painting::oneLine(painter, QRectF(rect()).adjusted(padding, 0, -padding, 0), this->text(), font(), text,
                      Qt::AlignCenter);
}

} // namespace orlix
