// The text is the whole look; a press shows it at half strength, the toolkit-neutral feedback.
#include "App/Overlays/LinkButton.hpp"

#include <cmath>

#include <QFontMetricsF>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// A text-only button that turns a click into the action given to it. Its size hints and its
// painting share the same padding, and its event handler offers the whole text as a tooltip when
// the width inside that padding cuts it. An empty action leaves the click unconnected.
LinkButton::LinkButton(const QString& text, std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(Fonts::system(points, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize LinkButton::sizeHint() const {
    return {static_cast<int>(Painting::textWidth(font(), text())) + 2 * padX,
            static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + 2 * padY};
}

// The least width is the padding alone, 4 + 4 = 8, so a tight layout may squeeze the button and
// cut its text.
QSize LinkButton::minimumSizeHint() const { return {2 * padX, sizeHint().height()}; }

bool LinkButton::event(QEvent* event) {
    if (PlainText::tipWhenCut(event, *this, text(),
                              [this] { return Painting::cut(font(), text(), width() - 2 * padX); }))
        return true;
    return QAbstractButton::event(event);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = isDown() ? withOpacity(Zavren::purple, 0.5) : Zavren::purple;
    Painting::oneLine(painter, QRectF(rect()).adjusted(padX, padY, -padX, -padY), text(), font(), colour,
                      Qt::AlignCenter);
}

} // namespace orlix
