// One line of painted text: its font, colour and alignment (leading, centre or trailing, following
// the layout direction), cut at its end with an ellipsis when it does not fit, the whole text as its
// tooltip. It can first shrink down to a given fraction of its size before it is cut.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orlix {

class ShrinkingText : public QWidget {
    Q_OBJECT

public:
    ShrinkingText(QFont font, QColor color, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    // The smallest fraction of the font's size the text may shrink to before it is cut (1: none).
    void setMinimumScale(double scale);

    // The font the text is drawn in at the widget's width, and the text as shown there.
    QFont shownFont() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_;
    double minimumScale_ = 1;
};

} // namespace orlix
