// Leading-aligned in the widget's layout direction.
#include "App/Overlays/LineText.hpp"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "App/Chrome/Leading.hpp"
#include "App/Theme/Painting.hpp"

namespace orlix {

// Must keep receiving mouse events, because the tooltip in event() depends on them.
LineText::LineText(const QFont& font, const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// A new text changes the size hint, so the layout is told too; setColour() only needs a repaint.
void LineText::setText(const QString& text) {
    setAccessibleName(text);
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void LineText::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

// Compares the whole text's width with the present width, so the answer changes as the widget is
// resized.
bool LineText::cut() const { return Painting::textWidth(font(), text_) > width(); }

QSize LineText::sizeHint() const {
    return {static_cast<int>(Painting::textWidth(font(), text_)),
            static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

// A minimum width of 0 lets the layout squeeze the line, which is then cut.
QSize LineText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LineText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::oneLine(painter, QRectF(rect()), text_, font(), colour_, Qt::AlignVCenter | leadingOf(*this));
}

// Tooltip events end here even when the text fits, so no parent shows its own tip instead; any tip
// still open is hidden.
bool LineText::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (cut()) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text_, this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace orlix
