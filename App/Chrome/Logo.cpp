// Drawn in its design box, then scaled.
#include "App/Chrome/Logo.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "App/SvgPath/Qt/PainterPath.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The tile and the sheets, filled; the letter, stroked. Our own paths.
constexpr const char* tile = "M 8,0 L 28,0 A 8,8 0 0 1 36,8 L 36,28 A 8,8 0 0 1 28,36 L 8,36 A 8,8 0 0 1 0,28 "
                             "L 0,8 A 8,8 0 0 1 8,0 Z";
constexpr const char* letter = "M 10,10.5 L 26,10.5 L 10,25.5 L 26,25.5";
constexpr const char* sheets[] = {
    "M 42,9 L 60,9 L 56,15 L 38,15 Z",
    "M 52,15.5 L 70,15.5 L 66,21.5 L 48,21.5 Z",
    "M 62,22 L 80,22 L 76,28 L 58,28 Z",
};

} // namespace

Logo::Logo(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setHeight(36);
}

void Logo::setHeight(int height) {
    setFixedSize(static_cast<int>(std::lround(height * designWidth / designHeight)), height);
    update();
}

void Logo::paint(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double scale = box.height() / designHeight;
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    painter.fillPath(SvgPath::painterPath(tile), Qt::white);
    painter.strokePath(SvgPath::painterPath(letter),
                       QPen(Zavren::deep, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double strengths[] = {0.9, 0.6, 0.35};
    for (int i = 0; i < 3; ++i) painter.fillPath(SvgPath::painterPath(sheets[i]), withOpacity(Qt::white, strengths[i]));
    painter.restore();
}

void Logo::paintEvent(QPaintEvent*) {
    // The mark's own drawing keeps its direction in every language; drawn once per size.
    QPainter painter(this);
    picture_.paint(painter, *this, QString(), [this](QPainter& p) { paint(p, QRectF(rect())); });
}

} // namespace orlix
