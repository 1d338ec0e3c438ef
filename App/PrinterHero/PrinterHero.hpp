// The animated printer at the centre of the status screen's hero card: a glow in the state's colour,
// a status light, the page drawn in and the sheet pushed out while printing, the USB mark and a round
// badge with the state's glyph. Drawn from scratch at each frame, from the time alone, in a 220 × 160
// design space scaled to fit the widget (the same on both axes) and centred. Its coordinates stay
// left to right in every language.
#pragma once

#include <QWidget>

#include "App/PrinterHero/HeroLook.hpp"

namespace orlix {

class FrameTicker;

class PrinterHero : public QWidget {
    Q_OBJECT

public:
    explicit PrinterHero(QWidget* parent = nullptr);

    void setInputs(const HeroInputs& inputs);
    const HeroInputs& inputs() const { return inputs_; }
    bool ticking() const;

    static constexpr double designWidth = 220;
    static constexpr double designHeight = 160;

    // The design space placed in a frame of `size`: its scale and the origin of its top-left corner.
    static QTransform placement(QSizeF size);
    // Draws the illustration at time t into a frame of `size` of the painter.
    static void draw(QPainter& painter, QSizeF size, const HeroInputs& inputs, double t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HeroInputs inputs_;
    FrameTicker* ticker_;
};

} // namespace orlix
