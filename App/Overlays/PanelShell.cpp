// Placed by hand: the head at its own height, the content below it at the bounded height.
#include "App/Overlays/PanelShell.hpp"

#include <algorithm>
#include <cmath>

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QScrollArea>

#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// Keeps a head and a content widget placed by hand inside a card. The setters swap a widget in and
// place everything again, but only fit works out the content height that place uses. Until fit has
// run that height is zero, so nothing of the content shows, and after a swap the old height stays
// until the next fit.
void retire(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

PanelShell::PanelShell(QWidget* parent) : CardSurface({.radius = radius}, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    area_ = new QWidget(this);
    area_->setObjectName("panelContent");
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withOpacity(Zavren::deep, 0.35));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
}

void PanelShell::setHead(QWidget* head) {
    // Setting the same widget again must stop here, or it would be retired while still in use.
    if (head == head_) return;
    retire(head_);
    head_ = head;
    if (head_) {
        head_->setParent(this);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        head_->show();
    }
    place();
}

void PanelShell::setContent(QWidget* content) {
    if (content == content_) return;
    retire(content_);
    content_ = content;
    if (content_) {
        content_->setParent(area_);
        content_->show();
    }
    place();
}

int PanelShell::neededHeight(const QWidget& widget, int width) {
    if (const auto* scroll = qobject_cast<const QScrollArea*>(&widget)) {
        const QWidget* inner = scroll->widget();
        const int frame = 2 * scroll->frameWidth();
        // The frame takes its share of the width and is added back to the height: with a 1-pixel
        // frame and width 200, the inner widget is measured at 198 and 2 is added.
        return inner ? neededHeight(*inner, width - frame) + frame : frame;
    }
    int h = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    // A widget with no size of its own (no layout) still has its fixed or least height.
    h = std::max(h, widget.minimumHeight());
    // Applied last, so the maximum wins over both the hint and the minimum.
    return std::min(h, widget.maximumHeight());
}

void PanelShell::fit(double width, double maxHeight) {
    const int w = static_cast<int>(std::lround(width));
    const int inner = std::max(0, w - 2 * margin);
    const int headHeight = head_ ? neededHeight(*head_, inner) : 0;
    const int needed = content_ ? neededHeight(*content_, inner) : 0;
    // Set before the resize below, whose event may run place and read it. A need of 500 with a
    // maxHeight of 400.7 gives 400.
    contentHeight_ = std::clamp(needed, 0, std::max(0, static_cast<int>(std::floor(maxHeight))));
    setFixedSize(w, 2 * margin + headHeight + contentHeight_);
    // Needed even when the total size is unchanged and no resize event comes, as when the head
    // grows by what the content loses.
    place();
}

void PanelShell::place() {
    const int inner = std::max(0, width() - 2 * margin);
    int y = margin;
    if (head_) {
        const int h = neededHeight(*head_, inner);
        head_->setGeometry(margin, y, inner, h);
        y += h;
    }
    area_->setGeometry(margin, y, inner, contentHeight_);
    if (!content_) return;
    // A scroll area fills the area and scrolls; anything else keeps the height it needs and is cut
    // at the area's bottom edge.
    const bool scrolls = qobject_cast<QScrollArea*>(content_.data()) != nullptr;
    content_->setGeometry(0, 0, inner,
                          scrolls ? contentHeight_ : std::max(contentHeight_, neededHeight(*content_, inner)));
}

void PanelShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PanelShell::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PanelShell::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void PanelShell::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

} // namespace orlix
