// Radius 3, a 1.3-point outline; the mark is a 10-point bold symbol centred on the box.
#include "App/Theme/CheckBox.hpp"

#include "App/SvgPath/Qt/StrokedIcon.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

CheckBox::CheckBox(bool on, QWidget* parent) : QWidget(parent), on_(on) {
    setFixedSize(side, side);
    // Clicks pass through to the widget beneath, so the box never changes itself; its owner calls
    // setOn.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckBox::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // When on, outline and fill share one colour, so the box reads as solid.
    Painting::roundedBox(painter, QRectF(rect()), 3, on_ ? Zavren::purple : QColor(Qt::white),
                         on_ ? Zavren::purple : Zavren::offText, 1.3);
    if (on_) {
        const double f = 10;
        // Centres the mark: (18 - 10) / 2 = 4, so it spans 4 to 14 both ways.
        const QRectF box((side - f) / 2, (side - f) / 2, f, f);
        StrokedIcon::paint(painter, box, Symbols::checkMark, Qt::white, 2.0, false);
    }
}

} // namespace orlix
