// A widget's drawing kept as a picture until what it shows changes, for widgets that are drawn again
// often without changing (those the header's sheen passes under sixty times a second).
#pragma once

#include <functional>

#include <QPixmap>
#include <QString>

class QPainter;
class QWidget;

namespace orlix {

class DrawnOnce {
public:
    // Lays the widget's picture on `painter` at its top-left corner, drawing it first with `draw` when
    // `look` (a text that names everything the drawing depends on), the widget's size or its pixel
    // ratio changed since the picture was made.
    void paint(QPainter& painter, const QWidget& widget, const QString& look,
               const std::function<void(QPainter&)>& draw);

private:
    QPixmap picture_;
    QString look_;
};

} // namespace orlix
