// The animated printer at the centre of the status screen's hero card: a glow in the state's colour,
// a status light, the page drawn in and the sheet pushed out while printing, the USB mark and a round
// badge with the state's glyph. Drawn from scratch at each frame, from the time alone, in a 220 × 160
// design space scaled to fit the widget (the same on both axes) and centred. Its coordinates stay
// left to right in every language.
//
// On screen it costs little while nothing moves much: the parts that never change for a mode are
// drawn once into pictures laid on at each frame, and a frame is drawn only when it would look
// different from the one shown (the ready glow's slow swell changes its colour a few times a second).
// Over a ground of one colour (the hero card's tint) it paints every pixel itself, so the card and the
// screen behind it are not drawn again with it.
#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QWidget>

#include "App/PrinterHero/HeroLook.hpp"

namespace orlix {

class FrameTicker;

class PrinterHero : public QWidget {
    Q_OBJECT

public:
    explicit PrinterHero(QWidget* parent = nullptr);
    ~PrinterHero() override;

    void setInputs(const HeroInputs& inputs);
    // The one colour behind the picture, which it then paints itself; none leaves it see-through.
    void setGround(const std::optional<QColor>& ground);
    const HeroInputs& inputs() const { return inputs_; }
    bool ticking() const;

    static constexpr double designWidth = 220;
    static constexpr double designHeight = 160;

    // The design space placed in a frame of `size`: its scale and the origin of its top-left corner.
    static QTransform placement(QSizeF size);
    // Draws the illustration at time t into a frame of `size` of the painter.
    static void draw(QPainter& painter, QSizeF size, const HeroInputs& inputs, double t);

    // What a frame shows, to the step a screen can show (opacities in steps of their colours,
    // offsets in eighths of a pixel at `scale` pixels per design point): equal for two times, the two
    // frames look the same.
    struct Shown {
        int glow = 0, light = 0, halo = 0, badge = 0, feed = 0, sheet = 0, sheetOpacity = 0;
        unsigned usb = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    static Shown shownAt(const HeroInputs& inputs, double t, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layers;

    // A display frame: asks for a drawing when the frame would differ from the one shown.
    void frame();
    // The drawing of `draw`, the still parts laid on from pictures made once.
    void paintCached(QPainter& painter, double t);
    // The cached layers are out of date for this scale or the inputs; draw them again.
    bool layersStale(qreal ratio) const;
    void drawLayers(double t, qreal ratio, bool printing, bool onlyGlowMoves);

    // The painter in the design space of a frame of `size`, antialiased, without a pen.
    static void begin(QPainter& p, QSizeF size);
    static void drawGlow(QPainter& p, const HeroLook& look);
    static void drawShadow(QPainter& p);
    static void drawFeeder(QPainter& p, const HeroLook& look);
    static void drawBody(QPainter& p, const HeroLook& look);
    static void drawLight(QPainter& p, const HeroLook& look);
    static void drawFront(QPainter& p, const HeroLook& look);
    static void drawSheet(QPainter& p, const HeroLook& look);
    static void drawBadge(QPainter& p, const HeroLook& look, HeroMode mode);

    HeroInputs inputs_;
    std::optional<QColor> ground_;
    std::optional<Shown> shown_; // what the last drawing showed
    std::unique_ptr<Layers> layers_;
    FrameTicker* ticker_;
};

} // namespace orlix
