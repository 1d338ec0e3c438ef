// A small coloured state label of the notice rows, not a button: 10.5-point semibold text in its
// colour, padded 7 points left and right and 1 above and below, on a box of radius 12 filled with the
// colour at opacity 31/255 and outlined 1 point wide at opacity 0.4; 8 points of empty space on its
// leading side, outside the box, set it apart from what stands before it.
#pragma once

#include <QColor>
#include <QWidget>

namespace orlix {

class Chip : public QWidget {
    Q_OBJECT

public:
    Chip(const QString& text, const QColor& color, QWidget* parent = nullptr);

    void set(const QString& text, const QColor& color);
    const QString& text() const { return text_; }
    const QColor& color() const { return color_; }
    // The filled box within the widget, in its own left-to-right coordinates.
    QRectF box() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double points = 10.5;
    static constexpr int gap = 8;
    static constexpr int padX = 7;
    static constexpr int padY = 1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

} // namespace orlix
