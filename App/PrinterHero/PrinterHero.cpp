// The drawing, in the order its layers stack: glow, floor shadow, feeder page, printer body, light
// halo, status light, exit slot and tray, printed sheet, USB mark, status badge.
#include "App/PrinterHero/PrinterHero.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "App/Theme/FrameTicker.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The picture's own greys, each used in several of its parts.
const QColor paperEdge = hexColor(0xFFD3C8D6);   // the outline of a sheet
const QColor printedLine = hexColor(0xFFDCD3DF); // a line of print on a sheet, the printer's button
const QColor faintLine = hexColor(0xFFE6DFE8);   // a fainter line of print
const QColor bodyEdge = hexColor(0xFFC6BACB);    // the outline of the printer's body, button and tray

// The default outline is an invalid QColor, which means fill only. An outline is centred on the
// edge, so half its width lies outside r.
void roundRect(QPainter& p, const QRectF& r, double radius, const QBrush& fill, const QColor& outline = QColor(),
               double width = 1) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, fill);
    if (outline.isValid()) p.strokePath(path, QPen(outline, width));
}

QRadialGradient radial(QPointF centre, double radius) { return QRadialGradient(centre, radius); }

// A glyph's lines of points in the 16 × 16 glyph box.
using Line = std::vector<QPointF>;

// The lines are stroked with a round-capped pen, so the 0.1-long second line of attention and
// error comes out as a dot. Waiting has just the clock's hands here; glyph() adds the circle round
// them.
std::vector<Line> glyphLines(HeroMode mode) {
    switch (mode) {
    case HeroMode::ready: return {{{3, 8.5}, {6.5, 12}, {13, 4.5}}};
    case HeroMode::receiving: return {{{8, 2.5}, {8, 12.5}}, {{3.8, 8.4}, {8, 12.6}, {12.2, 8.4}}};
    case HeroMode::printing: return {{{3, 4.5}, {13, 4.5}}, {{3, 8}, {13, 8}}, {{3, 11.5}, {9.5, 11.5}}};
    case HeroMode::waiting: return {{{8, 5}, {8, 8.3}, {10.4, 9.7}}};
    case HeroMode::attention:
    case HeroMode::error: return {{{8, 3}, {8, 9.4}}, {{8, 12.8}, {8, 12.9}}};
    case HeroMode::offline: return {{{4.6, 4.6}, {11.4, 11.4}}, {{11.4, 4.6}, {4.6, 11.4}}};
    }
    return {};
}

// Needs at least one point, since front() of an empty list is undefined.
QPainterPath polyline(const Line& points) {
    QPainterPath path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

void glyph(QPainter& p, HeroMode mode) {
    QPainterPath path;
    for (const auto& line : glyphLines(mode)) path.addPath(polyline(line));
    if (mode == HeroMode::waiting) path.addEllipse(QRectF(2.4, 2.4, 11.2, 11.2));
    p.save();
    // Puts the middle of the 16 × 16 box, (8, 8), at (191, 127), the centre of the discs in
    // drawBadge. Moving the badge means moving this too.
    p.translate(183, 119);
    p.strokePath(path, QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.restore();
}

void usbMark(QPainter& p, const QColor& color) {
    p.save();
    QTransform turn;
    // The last call acts first on a point: the pivot (26, 27) goes to the origin, the mark turns
    // an eighth anticlockwise, and the pivot lands on (20, 20). The arrow's tip (26, 8), 19 above
    // the pivot, so ends near (6.6, 6.6), pointing to the upper left.
    turn.translate(26 - 6, 27 - 7);
    turn.rotate(-45);
    turn.translate(-26, -27);
    p.setTransform(turn, true);
    QPainterPath lines;
    lines.addPath(polyline({{26, 40}, {26, 13}}));
    lines.addPath(polyline({{26, 31}, {18, 25}, {18, 21}}));
    lines.addPath(polyline({{26, 27}, {34, 21}, {34, 18}}));
    p.strokePath(lines, QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath filled;
    filled.addPolygon(QPolygonF({QPointF(21.5, 15), QPointF(26, 8), QPointF(30.5, 15)}));
    filled.closeSubpath();
    filled.addEllipse(QRectF(15, 16, 6, 6));
    filled.addRect(QRectF(31.5, 13, 5, 5));
    filled.addEllipse(QRectF(22, 38, 8, 8));
    filled.setFillRule(Qt::WindingFill);
    p.fillPath(filled, color);
    p.restore();
}

} // namespace

// The ticker makes the widget its QObject parent. It is given frame() instead of its default, a
// plain update(), so that ticks which would change nothing visible cost no repaint.
PrinterHero::PrinterHero(QWidget* parent) : QWidget(parent), ticker_(new FrameTicker(*this, [this] { frame(); })) {
    setAttribute(Qt::WA_TranslucentBackground);
}

PrinterHero::~PrinterHero() = default;

// Equal inputs return early, so repeated calls cause no repaint. The cached layers are not touched
// here: the next paint finds them stale by comparing their inputs with the new ones.
void PrinterHero::setInputs(const HeroInputs& inputs) {
    if (inputs.mode == inputs_.mode && inputs.accent == inputs_.accent && inputs.usb == inputs_.usb &&
        inputs.usbFlow == inputs_.usbFlow)
        return;
    inputs_ = inputs;
    update();
}

void PrinterHero::setGround(const std::optional<QColor>& ground) {
    if (ground == ground_) return;
    ground_ = ground;
    // Over a ground of one colour it paints every pixel, so nothing behind it is drawn again.
    setAttribute(Qt::WA_TranslucentBackground, !ground_);
    // This promises Qt that every pixel gets painted, which paintEvent keeps by filling the whole
    // rect with the ground first. The cached layers are transparent where nothing is drawn, so a
    // new ground does not make them stale.
    setAttribute(Qt::WA_OpaquePaintEvent, ground_.has_value());
    update();
}

bool PrinterHero::ticking() const { return ticker_->running(); }

// One scale for both directions keeps the proportions, and the space left over is split evenly. A
// widget 1.5 times the design width and twice its height gets s = 1.5 and a quarter of the design
// height free above and below.
QTransform PrinterHero::placement(QSizeF size) {
    const double s = std::min(size.height() / designHeight, size.width() / designWidth);
    QTransform t;
    t.translate((size.width() - designWidth * s) / 2, (size.height() - designHeight * s) / 2);
    t.scale(s, s);
    return t;
}

// Rounds what moves with time to whole visible steps, so two moments compare equal when they would
// look alike. Colours of the glow, light and badge are left out: they depend on the inputs alone,
// and setInputs asks for a repaint itself. Anything newly animated must be added here, or frame()
// will skip its changes.
PrinterHero::Shown PrinterHero::shownAt(const HeroInputs& in, double t, double scale) {
    const HeroLook look = HeroLook::at(in, t);
    // For example, a glow opacity of 0.775 is 43.4 steps of 56 and rounds to 43, and a feeder dip
    // of 5 at scale 2 is 10 pixels, or 80 eighths.
    const auto steps = [](double value, double perUnit) { return static_cast<int>(std::lround(value * perUnit)); };
    Shown s;
    // The glow's middle is 56/255 strong: 1/56 of its opacity is one step of its colour.
    s.glow = steps(look.glowOpacity, 56);
    s.light = steps(look.bodyOpacity * look.lightLevel, 255);
    // The 0.6 is the alpha at the middle of the halo's gradient in drawLight; the two must stay
    // equal. A halo opacity of 0.6 gives 91.8, so 92.
    s.halo = steps(look.haloOpacity * 0.6, 255);
    s.badge = steps(look.badgeOpacity, 255);
    // Offsets to an eighth of a pixel.
    s.feed = steps(look.feedOffset * scale, 8);
    s.sheet = steps(look.sheetOffset * scale, 8);
    s.sheetOpacity = steps(look.sheetOpacity, 255);
    s.usb = look.usbColor.rgba();
    return s;
}

void PrinterHero::frame() {
    // A frame that would look like the one on screen is not drawn.
    const double scale = placement(QSizeF(size())).m11() * devicePixelRatioF();
    // Until the first paint shown_ is empty and the frame is drawn. It is set in paintEvent, not
    // here, so it describes what was really painted.
    if (shown_ && *shown_ == shownAt(inputs_, FrameClock::now(), scale)) return;
    update();
}

void PrinterHero::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (ground_) painter.fillRect(rect(), *ground_);
    // Read once and used for both the painting and its record, so that shown_ matches the picture
    // exactly.
    const double t = FrameClock::now();
    paintCached(painter, t);
    shown_ = shownAt(inputs_, t, placement(QSizeF(size())).m11() * devicePixelRatioF());
}

// ---- the layers ----

void PrinterHero::drawGlow(QPainter& p, const HeroLook& look) {
    // The gradient's radius equals the ellipse's half width, 104, so the glow fades to nothing at
    // the left and right. The ellipse is 86 high from its middle and cuts the gradient off above
    // and below while it is still faintly coloured.
    QRadialGradient g = radial({110, 80}, 104);
    g.setColorAt(0, withOpacity(look.glowColor, 56.0 / 255));
    g.setColorAt(0.6, withOpacity(look.glowColor, 20.0 / 255));
    g.setColorAt(1, withOpacity(look.glowColor, 0));
    QPainterPath e;
    e.addEllipse(QRectF(6, -6, 208, 172));
    p.fillPath(e, g);
}

// Sets no opacity of its own, like drawGlow and usbMark, so the caller must set it beforehand. The
// other layers set theirs and leave it set.
void PrinterHero::drawShadow(QPainter& p) {
    QRadialGradient g = radial({110, 145}, 82);
    g.setColorAt(0, hexColor(0x33000000));
    g.setColorAt(1, hexColor(0x00000000));
    QPainterPath e;
    e.addEllipse(QRectF(28, 138, 164, 14));
    p.fillPath(e, g);
}

// Must come before drawBody, which covers the page's lower edge: that edge lies at 54 at rest and
// at 59 in the deepest dip, while the body starts at 40.
void PrinterHero::drawFeeder(QPainter& p, const HeroLook& look) {
    p.setOpacity(look.bodyOpacity);
    p.save();
    p.translate(0, look.feedOffset);
    roundRect(p, {66, 8, 88, 46}, 2, Qt::white, paperEdge);
    roundRect(p, {76, 17, 52, 3}, 1.5, printedLine);
    roundRect(p, {76, 24, 66, 3}, 1.5, faintLine);
    roundRect(p, {76, 31, 44, 3}, 1.5, faintLine);
    p.restore();
}

void PrinterHero::drawBody(QPainter& p, const HeroLook& look) {
    p.setOpacity(look.bodyOpacity);
    QLinearGradient top(0, 40, 0, 68);
    top.setColorAt(0, Qt::white);
    top.setColorAt(1, hexColor(0xFFECE6EE));
    roundRect(p, {26, 40, 168, 28}, 10, top, hexColor(0xFFCBC0CF));
    roundRect(p, {60, 45, 100, 5}, 2.5, hexColor(0xFFD8CEDB));
    QLinearGradient body(0, 58, 0, 126);
    body.setColorAt(0, hexColor(0xFFFDFCFD));
    body.setColorAt(0.55, hexColor(0xFFEFEAF1));
    body.setColorAt(1, hexColor(0xFFE0D8E3));
    // Starts at 58, where the lower corners of the lid above begin to round, and so hides them:
    // the lid ends at 68 with a radius of 10. It has to be painted after the lid.
    roundRect(p, {12, 58, 196, 68}, 14, body, bodyEdge);
    roundRect(p, {26, 60, 168, 2}, 1, withOpacity(Qt::white, 0.9));
    roundRect(p, {28, 71, 22, 3}, 1.5, Zavren::purple);
    p.setFont(Fonts::system(8, QFont::Bold));
    p.setPen(Zavren::deep);
    p.drawText(QRectF(27, 75, 60, 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Orlix"));
    // Text is drawn with the painter's pen; this puts back the state begin() left.
    p.setPen(Qt::NoPen);
    QPainterPath button;
    button.addEllipse(QRectF(164, 71, 9, 9));
    p.fillPath(button, printedLine);
    p.strokePath(button, QPen(bodyEdge, 0.8));
}

// The halo and the disc share the centre (187.5, 75.5). The halo does not take the body's opacity,
// so a mode that dims the printer has to set haloOpacity itself, as offline does with 0.
void PrinterHero::drawLight(QPainter& p, const HeroLook& look) {
    p.setOpacity(look.haloOpacity);
    {
        QRadialGradient g = radial({187.5, 75.5}, 9.5);
        g.setColorAt(0, withOpacity(look.lightColor, 0.6));
        g.setColorAt(1, withOpacity(look.lightColor, 0));
        QPainterPath e;
        e.addEllipse(QRectF(178, 66, 19, 19));
        p.fillPath(e, g);
    }
    // The product is what shownAt counts as `light`, so a change here must be made there too.
    p.setOpacity(look.bodyOpacity * look.lightLevel);
    QPainterPath e;
    e.addEllipse(QRectF(183, 71, 9, 9));
    p.fillPath(e, look.lightColor);
}

void PrinterHero::drawFront(QPainter& p, const HeroLook& look) {
    p.setOpacity(look.bodyOpacity);
    roundRect(p, {42, 100, 136, 8}, 4, hexColor(0xFF3A2E3F));
    QPainterPath tray;
    tray.addPolygon(QPolygonF({QPointF(34, 128), QPointF(186, 128), QPointF(178, 139), QPointF(42, 139)}));
    tray.closeSubpath();
    p.fillPath(tray, hexColor(0xFFDDD4E1));
    p.strokePath(tray, QPen(bodyEdge, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
}

void PrinterHero::drawSheet(QPainter& p, const HeroLook& look) {
    // Outside printing the sheet's opacity stays at its default of 0, so this returns at once.
    if (look.sheetOpacity <= 0) return;
    p.save();
    p.setOpacity(look.sheetOpacity);
    // The clip starts at 104, the middle of the exit slot, and is set before the translate so that
    // it stays put while the sheet slides. At an offset of -34 the sheet ends at 103 and is wholly
    // hidden; at 0 it shows from 104 to 137. The restore below lifts the clip for the layers that
    // follow.
    p.setClipRect(QRectF(0, 104, 220, 60), Qt::IntersectClip);
    p.translate(0, look.sheetOffset);
    QPainterPath sheet;
    sheet.addRect(QRectF(54, 104, 112, 33));
    p.fillPath(sheet, Qt::white);
    p.strokePath(sheet, QPen(paperEdge, 1));
    roundRect(p, {64, 111, 58, 3}, 1.5, hexColor(0xFFCFC5D3));
    roundRect(p, {64, 118, 84, 3}, 1.5, printedLine);
    roundRect(p, {64, 125, 70, 3}, 1.5, printedLine);
    p.restore();
}

// The white disc is 3 units wider all round than the coloured one, which leaves a ring. The glyph
// inherits the badge's opacity, so all three fade together.
void PrinterHero::drawBadge(QPainter& p, const HeroLook& look, HeroMode mode) {
    p.setOpacity(look.badgeOpacity);
    QPainterPath outer;
    outer.addEllipse(QRectF(172, 108, 38, 38));
    p.fillPath(outer, Qt::white);
    QPainterPath inner;
    inner.addEllipse(QRectF(175, 111, 32, 32));
    p.fillPath(inner, look.badgeColor);
    glyph(p, mode);
}

// The placement is combined with the transform already on the painter, not put in its place.
// Calling this twice without a restore between would scale twice, so callers wrap it in save and
// restore.
void PrinterHero::begin(QPainter& p, QSizeF size) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setTransform(placement(size), true);
    p.setPen(Qt::NoPen);
}

// Paints the whole picture from its arguments, with no cached layers and no ground. paintCached
// stacks the same layers in the same order, so a change of order has to be made in both.
void PrinterHero::draw(QPainter& p, QSizeF size, const HeroInputs& in, double t) {
    const HeroLook look = HeroLook::at(in, t);
    p.save();
    begin(p, size);
    // 1. Glow.
    p.setOpacity(look.glowOpacity);
    drawGlow(p, look);
    // 2. Floor shadow.
    p.setOpacity(1);
    drawShadow(p);
    // 3. The page in the feeder; 4. the printer.
    drawFeeder(p, look);
    drawBody(p, look);
    // 5. Light halo; 6. status light.
    drawLight(p, look);
    // 7. Exit slot and output tray.
    drawFront(p, look);
    // 8. Printed sheet.
    drawSheet(p, look);
    // 9. USB mark.
    p.setOpacity(1);
    usbMark(p, look.usbColor);
    // 10. Status badge.
    drawBadge(p, look, in.mode);
    p.restore();
}

// ---- the still layers, drawn once ----

struct PrinterHero::Layers {
    // The size in logical pixels, the ratio and the inputs are the key under which the pixmaps are
    // valid; layersStale compares them.
    QSize size;
    qreal ratio = 0;
    HeroInputs in;
    QPixmap glow;   // at full strength, laid on at the glow's opacity
    QPixmap back;   // floor shadow, the feeder page at rest (unless printing) and the printer
    QPixmap shadow; // floor shadow alone (printing: the feeder page moves between it and the printer)
    QPixmap body;   // the printer alone (printing)
    QPixmap front;  // exit slot and tray
    QPixmap still;  // everything but the glow, for a mode in which nothing else moves
};

// Time is not part of the test, so nothing that changes with t under the same inputs may be baked
// into a layer, except the glow, whose strength is applied when it is laid on.
bool PrinterHero::layersStale(qreal ratio) const {
    return !layers_ || layers_->size != size() || layers_->ratio != ratio || !(layers_->in.mode == inputs_.mode) ||
        layers_->in.accent != inputs_.accent || layers_->in.usb != inputs_.usb ||
        layers_->in.usbFlow != inputs_.usbFlow;
}

// Draws the layers the frames are laid together from, once per size, scale and inputs.
void PrinterHero::drawLayers(double t, qreal ratio, bool printing, bool onlyGlowMoves) {
    if (!layers_) layers_ = std::make_unique<Layers>();
    Layers& l = *layers_;
    l.size = size();
    l.ratio = ratio;
    l.in = inputs_;
    const auto layer = [&](const std::function<void(QPainter&)>& drawing) {
        // The pixmap has size() * ratio real pixels, and setting its ratio lets the drawing use
        // logical units: 200 × 150 at a ratio of 2 makes 400 × 300. Without it the layer would
        // come out blurred or at the wrong size.
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the layers beneath must show through where
        // nothing is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        begin(p, QSizeF(size()));
        drawing(p);
        return pixmap;
    };
    // The moment t does not matter to the layers: the colours and body opacity they take from this
    // look are fixed by the inputs, and the light and badge are baked in just for modes in which
    // they hold still.
    HeroLook still = HeroLook::at(inputs_, t);
    still.feedOffset = 0;
    l.glow = layer([&](QPainter& p) { drawGlow(p, still); });
    l.front = layer([&](QPainter& p) { drawFront(p, still); });
    // While printing, the feeder page moves between the shadow and the printer, so these two need
    // pixmaps of their own. Otherwise one pixmap holds all three, and the set not in use is
    // emptied to free its memory.
    if (printing) {
        l.shadow = layer([&](QPainter& p) { drawShadow(p); });
        l.body = layer([&](QPainter& p) { drawBody(p, still); });
        l.back = QPixmap();
    } else {
        l.back = layer([&](QPainter& p) {
            drawShadow(p);
            drawFeeder(p, still);
            drawBody(p, still);
        });
        l.shadow = l.body = QPixmap();
    }
    // Emptied first because paintCached takes a non-null `still` as the sign that it can finish
    // with that one pixmap.
    l.still = QPixmap();
    if (onlyGlowMoves) {
        l.still = layer([&](QPainter& p) {
            drawShadow(p);
            drawFeeder(p, still);
            drawBody(p, still);
            drawLight(p, still);
            drawFront(p, still);
            // drawFront leaves the body's opacity set, 0.45 when offline, and the USB mark is
            // painted at full opacity with its strength in its colour.
            p.setOpacity(1);
            usbMark(p, still.usbColor);
            drawBadge(p, still, inputs_.mode);
        });
    }
}

void PrinterHero::paintCached(QPainter& painter, double t) {
    const HeroLook look = HeroLook::at(inputs_, t);
    const qreal ratio = devicePixelRatioF();
    const bool printing = inputs_.mode == HeroMode::printing;
    // Ready and offline only swell their glow (while no data flows, the USB mark is still too).
    const bool onlyGlowMoves =
        (inputs_.mode == HeroMode::ready || inputs_.mode == HeroMode::offline) && !(inputs_.usb && inputs_.usbFlow);
    // The choice of printing and onlyGlowMoves rests on mode, usb and usbFlow, all compared in
    // layersStale, so the pixmaps present always fit the branches taken below. This also creates
    // the layers on the first paint.
    if (layersStale(ratio)) drawLayers(t, ratio, printing, onlyGlowMoves);
    const Layers& l = *layers_;
    painter.save();
    painter.setOpacity(look.glowOpacity);
    painter.drawPixmap(0, 0, l.glow);
    painter.setOpacity(1);
    // The short way for ready and offline: two pixmaps make the frame, and a change of glow costs
    // no drawing of paths.
    if (!l.still.isNull()) {
        painter.drawPixmap(0, 0, l.still);
        painter.restore();
        return;
    }
    if (printing) {
        painter.drawPixmap(0, 0, l.shadow);
        painter.save();
        // The pixmaps are laid on in widget coordinates and the live layers in design units, so
        // each switch to live drawing is wrapped in save and restore.
        begin(painter, QSizeF(size()));
        drawFeeder(painter, look);
        painter.restore();
        painter.setOpacity(1);
        painter.drawPixmap(0, 0, l.body);
    } else {
        painter.drawPixmap(0, 0, l.back);
    }
    painter.save();
    begin(painter, QSizeF(size()));
    drawLight(painter, look);
    painter.restore();
    painter.setOpacity(1);
    painter.drawPixmap(0, 0, l.front);
    // No restore is needed before the end here, as no pixmap follows. The sheet has to come after
    // the front layer, or the slot and tray would cover it.
    begin(painter, QSizeF(size()));
    drawSheet(painter, look);
    painter.setOpacity(1);
    usbMark(painter, look.usbColor);
    drawBadge(painter, look, inputs_.mode);
    painter.restore();
}

} // namespace orlix
