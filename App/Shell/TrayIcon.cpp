// The icon's geometry is given with the origin at the bottom left; Qt's origin is the top left, so
// every rectangle is flipped: top = 18 - y - height.
#include "App/Shell/TrayIcon.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orlix::TrayIcon {

namespace {

// Paints the tray icon in a square of 18 units, scaled to the pixels asked for. image calls render
// once per size, and render paints the tile, the letter and then the dots, so later shapes cover
// earlier ones. Rectangles pass through the flip first: y 1 with height 7 gives top 18 - 1 - 7 =
// 10.
QRectF flipped(double x, double y, double w, double h) { return {x, points - y - h, w, h}; }

void drawLetter(QPainter& p) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::ExtraBold);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(QStringLiteral("Z"));
    const double h = metrics.height();
    // The extra -1 shifts the letter left of centre, away from the dots at the right edge.
    const double x = (points - w) * 0.5 - 1;
    const double y = (points - h) * 0.5;
    const QRectF box = flipped(x, y, w, h);
    p.setFont(font);
    p.setPen(Qt::white);
    // drawText takes the baseline, not the top, so the ascent is added.
    p.drawText(QPointF(box.left(), box.top() + metrics.ascent()), QStringLiteral("Z"));
}

void drawDot(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setBrush(fill);
    p.setPen(QPen(Qt::white, 1.0));
    p.drawEllipse(r);
}

} // namespace

QImage render(int pixels, const QColor& dot, bool bell) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates are in points; 36 pixels give a factor of 2.
    p.scale(double(pixels) / points, double(pixels) / points);

    QPainterPath tilePath;
    tilePath.addRoundedRect(flipped(1, 1, 16, 16), 4, 4);
    p.fillPath(tilePath, tile);
    drawLetter(p);
    drawDot(p, flipped(11, 1, 7, 7), dot);
    if (bell) drawDot(p, flipped(11, 10, 7, 7), bellDot);
    p.end();
    return image;
}

QIcon image(const QColor& dot, bool bell) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(render(points, dot, bell)));
    icon.addPixmap(QPixmap::fromImage(render(points * 2, dot, bell)));
    return icon;
}

} // namespace orlix::TrayIcon
