// One line of painted text in a font and colour, aligned to its leading edge, centred or to its
// trailing edge (following the layout direction). When the text does not fit it may first shrink, in
// steps of the font's size down to a given fraction, and is then cut at its end with "…". Its whole
// text is its tooltip when cut (or always, or never, where asked). It asks for its natural width and
// can narrow to nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orlix {

class LineText : public QWidget {
    Q_OBJECT

public:
    // When the whole text is the tooltip.
    enum class Tip { whenCut, always, never };

    struct Look {
        Qt::Alignment alignment = Qt::AlignLeading;
        double minimumScale = 1; // the smallest fraction of the font's size before the text is cut (1: none)
        Tip tip = Tip::whenCut;
        bool expanding = false; // takes spare width in a row rather than only its natural width
    };

    LineText(const QFont& font, const QColor& color, QWidget* parent = nullptr);
    LineText(const QFont& font, const QColor& color, const Look& look, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    void setMinimumScale(double scale);
    // The text does not fit at full size (it is shrunk or cut).
    bool isCut() const;

    // The font the text is drawn in at the widget's width, and the text as shown there.
    QFont shownFont() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTip();

    QString text_;
    QColor color_;
    Look look_;
};

} // namespace orlix
