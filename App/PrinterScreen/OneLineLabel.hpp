// A text on one line in a given font and colour, cut at its end with an ellipsis when its place is
// narrower than the text; its whole text is then its tooltip. It asks for its natural width and can
// shrink to nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orlix {

class OneLineLabel : public QWidget {
    Q_OBJECT

public:
    OneLineLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    // The text is cut to fit.
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTip();

    QString text_;
    QColor color_;
};

}  // namespace orlix
