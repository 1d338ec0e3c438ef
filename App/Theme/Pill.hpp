// A coloured label, not a button: 11.5-point semibold text in its colour on a rounded box of radius
// 12 filled with the colour at opacity 31/255 and outlined 1 point wide in the colour at opacity 0.4.
#pragma once

#include <QColor>
#include <QWidget>

namespace orlix {

class Pill : public QWidget {
    Q_OBJECT

public:
    Pill(const QString& text, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

} // namespace orlix
