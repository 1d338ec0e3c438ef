// Painted as one line, so a long title is cut at its end and carries its whole text as tooltip.
#include "App/Overlays/PanelTitle.hpp"

#include <cmath>

#include <QFontMetricsF>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Draws one upper-cased line of text that may be narrower than it needs. setText stores the
// converted text, and the size hints, the painting and the test for a cut text all read that one
// string, so they measure what is drawn.
PanelTitle::PanelTitle(const QString& text, QWidget* parent) : QWidget(parent) {
    setFont(Fonts::system(points, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(text);
}

void PanelTitle::setText(const QString& text) {
    const QString upper = L10n::upper(text);
    setAccessibleName(upper);
    // Compares the converted text, so the same input still repaints when another language
    // capitalises it differently.
    if (upper == shown_) return;
    shown_ = upper;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize PanelTitle::sizeHint() const {
    return {static_cast<int>(Painting::textWidth(font(), shown_)),
            static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

// No least width, so a layout may squeeze the title below its text; the height is kept.
QSize PanelTitle::minimumSizeHint() const { return {0, sizeHint().height()}; }

void PanelTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::oneLine(painter, QRectF(rect()), shown_, font(), Zavren::factLabel,
                      Qt::AlignVCenter | Mirror::leading(*this));
}

bool PanelTitle::event(QEvent* event) {
    if (PlainText::tipWhenCut(event, *this, shown_, [this] { return Painting::cut(font(), shown_, width()); }))
        return true;
    return QWidget::event(event);
}

} // namespace orlix
