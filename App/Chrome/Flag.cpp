// Every feature that is not a full stripe is placed in u = width / 22, so the shapes match the stripes
// on a frame of 22 : 14 proportions and scale with it.
#include "App/Chrome/Flag.hpp"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The flag's own canvas: origin at its top-left corner, unit u.
struct Canvas {
    // The canvas only borrows the painter, so it must not outlive the Flags::paint call that
    // builds it.
    QPainter& p;
    double w;
    double h;
    // It comes from the width alone: only on a 22 : 14 frame does h equal 14 * u, while on other
    // proportions the full stripes stretch and the shapes placed in u keep their distance from the
    // top-left corner.
    double u;

    void rect(double x, double y, double width, double height, const QColor& c) const {
        p.fillRect(QRectF(x, y, width, height), c);
    }
    // A rectangle placed and sized in u.
    void unitRect(double x, double y, double width, double height, const QColor& c) const {
        rect(x * u, y * u, width * u, height * u, c);
    }
    // A five-pointed star of outer radius r (in u) at (cx, cy) (in u), first corner straight up.
    void star(double cx, double cy, double r, const QColor& c) const {
        QPainterPath path;
        // Ten corners 36 degrees apart alternate between the outer radius and 0.38 of it. Sine for
        // x and minus cosine for y put corner 0 straight up, since y grows downwards: star(11, 7,
        // 5) starts at (11, 2), then goes to about (12.12, 5.46), clockwise.
        for (int k = 0; k < 10; ++k) {
            const double radius = (k % 2 == 0 ? r : 0.38 * r) * u;
            const double angle = 36.0 * k * std::numbers::pi / 180.0;
            const QPointF corner(cx * u + radius * std::sin(angle), cy * u - radius * std::cos(angle));
            if (k == 0) path.moveTo(corner);
            else path.lineTo(corner);
        }
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        p.fillPath(path, c);
    }
};

const QColor white = Qt::white;
const QColor black = Qt::black;
// The toolkit's own named yellow.
const QColor standardYellow = QColor(Qt::yellow);

// The order of painting builds the flag: the diagonals go over the blue, then the upright cross
// covers their middle, and in each pair the white goes down before the narrower red.
void british(const Canvas& c) {
    c.rect(0, 0, c.w, c.h, hexColor(0xFF012169));
    QPainterPath diagonals;
    diagonals.moveTo(0, 0);
    diagonals.lineTo(c.w, c.h);
    diagonals.moveTo(0, c.h);
    diagonals.lineTo(c.w, 0);
    // The same path is stroked twice, 3 u in white and then 1.4 u in red, which leaves 0.8 u of
    // white on each side of the red.
    c.p.strokePath(diagonals, QPen(white, 3 * c.u, Qt::SolidLine, Qt::FlatCap));
    c.p.strokePath(diagonals, QPen(hexColor(0xFFC8102E), 1.4 * c.u, Qt::SolidLine, Qt::FlatCap));
    // Both bars of the cross are centred on (11, 7) in u: 8.5 + 5 / 2 = 11 across and 4.5 + 5 / 2
    // = 7 down. The red bars, 2.5 u wide, leave a 1.25 u white edge.
    c.rect(8.5 * c.u, 0, 5 * c.u, c.h, white);
    c.rect(0, 4.5 * c.u, c.w, 5 * c.u, white);
    c.rect(9.75 * c.u, 0, 2.5 * c.u, c.h, hexColor(0xFFC8102E));
    c.rect(0, 5.75 * c.u, c.w, 2.5 * c.u, hexColor(0xFFC8102E));
}

} // namespace

void Flags::paint(QPainter& painter, const QRectF& frame, const QString& code) {
    // The clip, the shift and the render hint set below must not reach what the caller draws next
    // with the same painter, such as the language name after its flag.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The clip is set before the shift because frame is in the caller's coordinates. It cuts off
    // the diagonal strokes, which reach past the corners.
    painter.setClipRect(frame);
    painter.translate(frame.topLeft());
    const Canvas c{painter, frame.width(), frame.height(), frame.width() / 22.0};
    const double w = c.w;
    const double h = c.h;
    if (code == QLatin1String("vi")) {
        c.rect(0, 0, w, h, hexColor(0xFFDA251D));
        c.star(11, 7, 5, hexColor(0xFFFFD700));
    } else if (code == QLatin1String("zh")) {
        c.rect(0, 0, w, h, hexColor(0xFFEE1C25));
        c.star(4.5, 4.5, 3.2, standardYellow);
        c.star(9.5, 1.7, 1.1, standardYellow);
        c.star(11, 4, 1.1, standardYellow);
        c.star(11, 6.8, 1.1, standardYellow);
        c.star(9.5, 9, 1.1, standardYellow);
    } else if (code == QLatin1String("my")) {
        c.rect(0, 0, w, h / 3, hexColor(0xFFFECB00));
        c.rect(0, h / 3, w, h / 3, hexColor(0xFF34B233));
        c.rect(0, 2 * h / 3, w, h / 3, hexColor(0xFFEA2839));
        c.star(11, 7, 5, white);
    } else if (code == QLatin1String("ar")) {
        c.rect(0, 0, w, h / 3, hexColor(0xFFCE1126));
        c.rect(0, h / 3, w, h / 3, white);
        c.rect(0, 2 * h / 3, w, h / 3, black);
        c.unitRect(6.5, 6.2, 9, 1.8, hexColor(0xFF007A3D));
    } else if (code == QLatin1String("th")) {
        // Five stripes of 1 : 1 : 2 : 1 : 1 sixths come from three nested layers, each painted
        // over the middle of the one before, so the order matters.
        c.rect(0, 0, w, h, hexColor(0xFFA51931));
        c.rect(0, h / 6, w, 4 * h / 6, hexColor(0xFFF4F5F8));
        c.rect(0, 2 * h / 6, w, 2 * h / 6, hexColor(0xFF2D2A4A));
    } else if (code == QLatin1String("lo")) {
        c.rect(0, 0, w, h, hexColor(0xFFCE1126));
        c.rect(0, h / 4, w, h / 2, hexColor(0xFF002868));
        QPainterPath disc;
        disc.addEllipse(QRectF(8.2 * c.u, 4.2 * c.u, 5.6 * c.u, 5.6 * c.u));
        painter.fillPath(disc, white);
    } else if (code == QLatin1String("km")) {
        c.rect(0, 0, w, h, hexColor(0xFF032EA1));
        c.rect(0, h / 4, w, h / 2, hexColor(0xFFE00025));
        // The base starts at 7.5 while the three towers end at 7.6, so they overlap by 0.1 u and
        // no seam shows between them.
        c.unitRect(6.5, 7.5, 9, 1.8, white);
        c.unitRect(10, 4.4, 2, 3.2, white);
        c.unitRect(7.4, 5.6, 1.6, 2, white);
        c.unitRect(13, 5.6, 1.6, 2, white);
    } else if (code == QLatin1String("hi")) {
        c.rect(0, 0, w, h / 3, hexColor(0xFFFF9933));
        c.rect(0, h / 3, w, h / 3, white);
        c.rect(0, 2 * h / 3, w, h / 3, hexColor(0xFF138808));
        QPainterPath ring;
        ring.addEllipse(QRectF(9 * c.u, 5 * c.u, 4 * c.u, 4 * c.u));
        // The pen is centred on the circle of radius 2 u, so the ring covers 1.5 u to 2.5 u from
        // its centre.
        painter.strokePath(ring, QPen(hexColor(0xFF000080), c.u));
    } else {
        british(c);
    }
    painter.restore();
}

Flag::Flag(const QString& code, QWidget* parent) : QWidget(parent), code_(code) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Flag::setCode(const QString& code) {
    if (code == code_) return;
    code_ = code;
    update();
}

void Flag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Flags::paint(painter, QRectF(rect()), code_);
}

} // namespace orlix
