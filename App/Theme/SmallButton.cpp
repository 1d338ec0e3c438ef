// Fixed height, shrinkable width; the look has no primary variant.
#include "App/Theme/SmallButton.hpp"

#include <cmath>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// A push button that paints itself and hands each click to the action given at construction. Its
// width runs from the padding alone up to the padded text, and the same padding is used for the
// hint, the cut test and the painting, so the tooltip agrees with what is drawn.
SmallButton::SmallButton(const QString& text, bool enabled, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setEnabled(enabled);
    setFont(Fonts::system(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // An empty action is not connected, since calling it would throw.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize SmallButton::sizeHint() const {
    // Rounded up after the padding is added: a text 40.3 wide gives 68.3, so 69.
    return {static_cast<int>(std::ceil(Painting::textWidth(font(), text()) + 2 * padding)), fixedHeight};
}

// Lets a layout squeeze the button to 28 wide, which leaves no room for text.
QSize SmallButton::minimumSizeHint() const { return {static_cast<int>(2 * padding), fixedHeight}; }

bool SmallButton::event(QEvent* event) {
    // A text cut to the button's width shows whole in the tooltip.
    if (PlainText::tipWhenCut(event, *this, text(),
                              [this] { return Painting::cut(font(), text(), width() - 2 * padding); }))
        return true;
    // Other events must reach the base class, which handles the button's own behaviour.
    return QAbstractButton::event(event);
}

void SmallButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool on = isEnabled();
    Painting::roundedBox(painter, QRectF(rect()), 9, on ? QColor(Qt::white) : Zavren::offFill,
                         on ? Zavren::purple : Zavren::offLine, 1.2);
    Painting::oneLine(painter, QRectF(rect()).adjusted(padding, 0, -padding, 0), text(), font(),
                      on ? Zavren::deep : Zavren::offText, Qt::AlignCenter);
}

} // namespace orlix
