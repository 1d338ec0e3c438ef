// The fit keeps no room for a line width: a filled shape has none.
#include "App/PrinterScreen/FilledIcon.hpp"

#include <algorithm>

#include <QPainter>

#include "App/SvgPath/Qt/PainterPath.hpp"

namespace orlix {

FilledIcon::FilledIcon(std::string d, QColor color, QSize size, QWidget* parent)
    : QWidget(parent), d_(std::move(d)), color_(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size);
}

void FilledIcon::setColor(const QColor& color) {
    // Setting the same colour again asks for no repaint.
    if (color == color_) return;
    color_ = color;
    update();
}

// A box at (2, 4) of 20 by 10 in a 40 by 40 frame gets the scale min(2, 4) = 2 and the offsets -4
// and 2, so it lands at x 0 to 40 and y 10 to 30. The 0.01 keeps a path with no width or height
// from dividing by zero.
QTransform FilledIcon::fit(const QRectF& box, QSizeF frame) {
    const double s =
        std::min(frame.width() / std::max(box.width(), 0.01), frame.height() / std::max(box.height(), 0.01));
    const double dx = (frame.width() - box.width() * s) / 2 - box.left() * s;
    const double dy = (frame.height() - box.height() * s) / 2 - box.top() * s;
    return QTransform(s, 0, 0, s, dx, dy);
}

void FilledIcon::paint(QPainter& painter, const QRectF& frame, const std::string& d, const QColor& color) {
    QPainterPath path = SvgPath::painterPath(d);
    if (path.isEmpty()) return;
    // QPainterPath starts with the odd-even rule, which would leave holes where parts drawn in the
    // same direction overlap.
    path.setFillRule(Qt::WindingFill);
    // fit() places the path in a frame at the origin; the translation then moves it to where this
    // frame lies.
    const QPainterPath placed = fit(path.boundingRect(), frame.size()).map(path).translated(frame.topLeft());
    // Saving and restoring gives callers that draw more with the same painter their render hints
    // back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(placed, color);
    painter.restore();
}

void FilledIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), d_, color_);
}

} // namespace orlix
