// A line icon from a path text, stroked with round caps and joins and fitted into its frame: scaled
// the same on both axes so that the path's own bounds (or the 24-point design box) fill the frame less
// half a line width on each side, and centred. The text is read anew at every paint.
#pragma once

#include <string>

#include <QColor>
#include <QRectF>
#include <QTransform>
#include <QWidget>

namespace orlix {

class StrokedIcon : public QWidget {
    Q_OBJECT

public:
    StrokedIcon(std::string d, QColor color, double lineWidth, bool fitBounds, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return color_; }

    // The mapping of path points into a frame of the given size: scale, then offset.
    static QTransform fit(const QRectF& box, QSizeF frame, double lineWidth);
    // Strokes the icon into `frame` of a painter; what the widget and painted controls draw.
    static void paint(QPainter& painter, const QRectF& frame, const std::string& d, const QColor& color,
                      double lineWidth, bool fitBounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string d_;    // the path text
    QColor color_;     // the stroke colour
    double lineWidth_; // in frame points, not scaled
    bool fitBounds_;   // fit the path's bounds, else the design box 0,0 – 24,24
};

} // namespace orlix
