// The round button of the header that opens the jobs panel or the notice panel: a white disc with a
// dark-accent outline and a glyph (three lines for jobs, a bell otherwise), a count badge at its
// top-trailing corner when the count is 1 or more ("9+" above nine), and a tooltip naming the panel.
// The clickable square is the disc plus 2 points on every side; the badge overhangs it by 2 and 1
// points without changing its size or its click area (it is drawn by a sibling that takes no clicks).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QLineF>
#include <QPointer>

#include "App/ContentView/Panel.hpp"
#include "App/Theme/DrawnOnce.hpp"

class QPainter;

namespace orlix {

class HeaderBadge;

class HeaderButton : public QAbstractButton {
    Q_OBJECT

public:
    HeaderButton(Panel kind, double size, std::function<void()> action, QWidget* parent = nullptr);
    ~HeaderButton() override;

    // The count and the badge's fill; the tooltip is read again in the current language.
    void setCount(std::int64_t count, const QColor& badge);

    Panel kind() const { return kind_; }
    std::int64_t count() const { return count_; }
    // The badge's text: none for 0 or less, the number up to 9, then "9+".
    static QString badgeText(std::int64_t count);
    // The badge as drawn, in the button's own coordinates (it may reach outside the button); empty
    // while there is no badge.
    QRect badgeRect() const;
    QWidget* badge() const;
    // The list glyph's three strokes (jobs), in the button's coordinates, for a disc at `disc`.
    std::vector<QLineF> listStrokes(const QRectF& disc) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeBadge();
    void paintButton(QPainter& painter) const;

    Panel kind_;
    double size_;                 // the disc's diameter
    std::int64_t count_ = 0;      // shown in the badge
    QColor badgeColour_;          // the badge's fill
    QPointer<HeaderBadge> badge_; // drawn over the button's parent, takes no clicks
    DrawnOnce picture_;           // the disc and its glyph
};

} // namespace orlix
