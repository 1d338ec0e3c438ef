// An icon given as a path text, filled in one colour and fitted to its own bounds: scaled the same
// on both axes until it touches the frame on the axis that limits it, and centred. The text is read
// again at every paint; an empty or unreadable text draws nothing.
#pragma once

#include <string>

#include <QColor>
#include <QRectF>
#include <QTransform>
#include <QWidget>

namespace orlix {

class FilledIcon : public QWidget {
    Q_OBJECT

public:
    FilledIcon(std::string d, QColor color, QSize size, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return color_; }

    // The mapping of the path's bounds `box` into a frame of the given size: scale, then offset.
    static QTransform fit(const QRectF& box, QSizeF frame);
    // Fills the icon into `frame` of a painter (non-zero winding, antialiased).
    static void paint(QPainter& painter, const QRectF& frame, const std::string& d, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string d_; // the path text
    QColor color_;  // the fill
};

} // namespace orlix
