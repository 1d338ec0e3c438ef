// A widget drawn in the card look (Painting::card) over its whole rectangle but `below` points at its
// foot, rounded by 12 unless told otherwise, its white tinted while a tint is set. The cards, panels,
// popovers and sheets of the window stand on it.
#pragma once

#include <QColor>
#include <QWidget>

namespace orlix {

class CardSurface : public QWidget {
    Q_OBJECT

public:
    struct Look {
        double radius = 12;
        int below = 0; // empty points under the card, inside the widget
    };

    explicit CardSurface(QWidget* parent = nullptr);
    CardSurface(const Look& look, QWidget* parent = nullptr);

    // The colour laid over the card's white (transparent: none).
    void setTint(const QColor& tint);
    const QColor& tint() const { return tint_; }
    // The card's box in the widget.
    QRectF box() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QColor tint_ = Qt::transparent;
};

} // namespace orlix
