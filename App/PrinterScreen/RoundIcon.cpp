// Hover follows enter and leave; the circle's place mirrors with the layout direction.
#include "App/PrinterScreen/RoundIcon.hpp"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "App/Theme/Symbols.hpp"
#include "App/SvgPath/Qt/StrokedIcon.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// A round icon button that is painted by hand and reacts only inside its circle. Enter and leave
// events set hover_ and ask for a repaint; circle() gives both painting and hit testing the same
// mirrored place, so the clickable area always matches the drawn one.
RoundIcon::RoundIcon(std::string systemName, const QString& help, bool danger, std::function<void()> action,
                     QWidget* parent)
    : QAbstractButton(parent), systemName_(std::move(systemName)), danger_(danger) {
    // The extra width is empty space on the leading side of the circle.
    setFixedSize(side + leading, side);
    setCursor(Qt::PointingHandCursor);
    setHelp(help);
    setAttribute(Qt::WA_Hover);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void RoundIcon::setHelp(const QString& help) {
    PlainText::setTip(*this, help);
    setAccessibleName(help);
}

QRectF RoundIcon::circle() const { return Mirror::rect(*this, QRectF(leading, 0, side, side)); }

void RoundIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool red = danger_ && hover_;
    const QColor foreground = red ? Zavren::bad : Zavren::purple;
    // Pulled in by half the 1.1 pen, so the outline's outer edge stays within the circle and is
    // not clipped.
    const QRectF ring = circle().adjusted(0.55, 0.55, -0.55, -0.55);
    if (hover_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(danger_ ? withOpacity(Zavren::bad, 0.09) : Zavren::wash);
        painter.drawEllipse(ring);
    }
    painter.setPen(QPen(foreground, 1.1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    // The symbol at 10 points fills a 10 × 10 box; semibold strokes.
    const QRectF box(circle().center() - QPointF(5, 5), QSizeF(10, 10));
    StrokedIcon::paint(painter, box, Symbols::named(systemName_), foreground, 1.6, true);
}

void RoundIcon::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hover_ = true;
    update();
}

void RoundIcon::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_ = false;
    update();
}

bool RoundIcon::hitButton(const QPoint& pos) const {
    QPainterPath disc;
    disc.addEllipse(circle());
    // Tests the pixel's centre: position (0, 0) is checked as (0.5, 0.5), which lies outside the
    // disc, so corners do not click.
    return disc.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

} // namespace orlix
