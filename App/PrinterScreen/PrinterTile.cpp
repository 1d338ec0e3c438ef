// A painted canvas: it keeps its own left-to-right coordinates.
#include "App/PrinterScreen/PrinterTile.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Paints a fixed-size rounded square with a printer glyph in its middle. setLook() stores the
// colours and schedules a repaint, and paintEvent() draws the box first and the glyph over it.
PrinterTile::PrinterTile(int side, double radius, int glyphSide, QWidget* parent)
    : QWidget(parent), radius_(radius), glyphSide_(glyphSide) {
    setFixedSize(side, side);
    // Clicks and hover pass through to the widget beneath, so a tile does not block its row or
    // card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PrinterTile::setLook(std::optional<QColor> fill, const QColor& glyph) {
    if (fill == fill_ && glyph == glyph_) return;
    fill_ = fill;
    glyph_ = glyph;
    update();
}

void PrinterTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), radius_, radius_);
    if (fill_) {
        painter.fillPath(box, *fill_);
    } else {
        QLinearGradient accent(0, 0, 0, height());
        accent.setColorAt(0, Zavren::purple);
        accent.setColorAt(1, Zavren::deep);
        painter.fillPath(box, accent);
    }
    // Dividing by 2.0 keeps half pixels: a side of 41 with a glyph of 22 leaves 9.5 on each side.
    const QRectF glyph((width() - glyphSide_) / 2.0, (height() - glyphSide_) / 2.0, glyphSide_, glyphSide_);
    FilledIcon::paint(painter, glyph, Symbols::printer, glyph_);
}

} // namespace orlix
