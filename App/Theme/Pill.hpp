// A coloured label, not a button: semibold text in its colour on a rounded box of radius 12 filled
// with the colour at opacity 31/255 and outlined 1 point wide in the colour at opacity 0.4. By default
// the text is 11.5 points, padded 10 points left and right and 3 above and below; a look may set
// other sizes and empty space on the leading side, outside the box.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace orlix {

class Pill : public QWidget {
    Q_OBJECT

public:
    struct Look {
        double points = 11.5;
        int padX = 10;
        int padY = 3;
        int gap = 0; // empty space before the box on the leading side
    };

    Pill(const QString& text, const QColor& color, QWidget* parent = nullptr);
    Pill(const QString& text, const QColor& color, const Look& look, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void set(const QString& text, const QColor& color);
    const QString& text() const { return text_; }
    const QColor& color() const { return color_; }
    // The filled box within the widget, in its own coordinates.
    QRectF box() const;
    // The text does not fit in the box (it is cut, and its tooltip shows it whole).
    bool isCut() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    Look look_;
};

} // namespace orlix
