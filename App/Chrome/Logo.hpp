// The application's own mark: a rounded white tile holding a bold "Z" stroke, with three sheets
// leaving it to the right, fading as they go. An original vector drawing in a 88 × 36 design box,
// scaled to fit any height and keeping its proportions. It takes no clicks.
#pragma once

#include <QWidget>

#include "App/Theme/DrawnOnce.hpp"

class QPainter;

namespace orlix {

class Logo : public QWidget {
    Q_OBJECT

public:
    explicit Logo(QWidget* parent = nullptr);

    // Shown `height` points high, as wide as the proportions give.
    void setHeight(int height);

    static constexpr double designWidth = 88;
    static constexpr double designHeight = 36;

    // Draws the mark scaled to fit `box` on its height, at the box's left edge.
    static void paint(QPainter& painter, const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawnOnce picture_; // the mark at the present size (the header's sheen passes over it)
};

} // namespace orlix
