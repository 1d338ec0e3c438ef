// The frame of the floating panels (jobs, notices, language) and of the printer screen's popovers: a
// white card of a fixed width, 6 points of margin, a head above a content area that is as high as its
// content up to a maximum and then that maximum (a scrolling list scrolls inside it). Rounded by 12
// with a 1.2-point card-line outline and a soft dark-accent shadow 3 points down. A click anywhere in
// it stays in it: the backdrop behind a panel, which closes it, never sees it.
#pragma once

#include <QPointer>
#include "App/Theme/CardSurface.hpp"

namespace orlix {

class PanelShell : public CardSurface {
    Q_OBJECT

public:
    explicit PanelShell(QWidget* parent = nullptr);

    // Takes `head` (or `content`) as the one shown there; the one before is hidden and deleted later,
    // never inside its own signal. Null leaves the place empty.
    void setHead(QWidget* head);
    void setContent(QWidget* content);
    QWidget* head() const { return head_; }
    QWidget* content() const { return content_; }
    // The content area: the content's place, which cuts it at the maximum height.
    QWidget* area() const { return area_; }

    // Exactly `width` wide; the content area as high as the content needs at that width, at most
    // `maxHeight`. Call again after the head or the content changed.
    void fit(double width, double maxHeight);
    // The height of the content area the last fit gave.
    int contentHeight() const { return contentHeight_; }

    // The height `widget` needs at `width`: a scroll area's is that of what it scrolls.
    static int neededHeight(const QWidget& widget, int width);

    static constexpr int margin = 6;
    static constexpr double radius = 12;
    static constexpr double outlineWidth = 1.2;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void place();

    QWidget* area_; // holds the content and cuts it at its height
    QPointer<QWidget> head_;
    QPointer<QWidget> content_;
    int contentHeight_ = 0;
};

} // namespace orlix
