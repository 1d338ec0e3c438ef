// The overlay covers the whole window and follows its size; the frame is placed in window points,
// mirrored for a right-to-left layout by centring (a popover) or by nothing (a sheet is centred).
#include "App/Overlays/Overlay.hpp"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "App/Theme/CardSurface.hpp"
#include "App/Theme/ScrollBars.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The card of a popover or a sheet.
class OverlayFrame : public CardSurface {
public:
    OverlayFrame(double radius, QWidget* parent) : CardSurface({.radius = radius}, parent) {}

protected:
    // A click inside the box stays there.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

} // namespace

Overlay* Overlay::popover(QWidget* anchor, QWidget* content, std::function<void()> dismissed) {
    return new Overlay(Kind::popover, anchor->window(), anchor, content, std::move(dismissed));
}

Overlay* Overlay::sheet(QWidget* host, QWidget* content, std::function<void()> dismissed) {
    return new Overlay(Kind::sheet, host->window(), nullptr, content, std::move(dismissed));
}

Overlay::Overlay(Kind kind, QWidget* window, QWidget* anchor, QWidget* content, std::function<void()> dismissed)
    : QWidget(window), kind_(kind), anchor_(anchor), content_(content), dismissed_(std::move(dismissed)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    frame_ = new OverlayFrame(kind == Kind::popover ? 10 : 12, this);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(1, 1, 1, 1);
    if (kind == Kind::popover) {
        // The list lies on the frame's white, inside its rounded corners: nothing of the area paints.
        scroll_ = new QScrollArea(frame_);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidgetResizable(true);
        scroll_->setAutoFillBackground(false);
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setWidget(content);
        content->setAutoFillBackground(false); // setWidget turns it on
        ScrollBars::inRoundedBox(*scroll_, 10);
        column->addWidget(scroll_);
    } else {
        column->addWidget(content);
    }
    content->installEventFilter(this);
    place();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void Overlay::close() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    hide();
    deleteLater();
}

void Overlay::place() {
    QWidget* window = parentWidget();
    if (!window) return;
    setGeometry(window->rect());
    // What the content asks for, within the sizes it allows (a sheet of fixed width stays that wide).
    const QSize wanted = content_->sizeHint()
                             .expandedTo(content_->minimumSizeHint())
                             .expandedTo(content_->minimumSize())
                             .boundedTo(content_->maximumSize()) +
        QSize(2, 2);
    if (kind_ == Kind::sheet) {
        // Wrapping texts need the height of the sheet's own width.
        const int w = std::min(wanted.width(), width());
        const int h = content_->hasHeightForWidth() ? content_->heightForWidth(w - 2) + 2 : wanted.height();
        const QSize size(w, std::min(std::max(h, wanted.height()), height()));
        frame_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        return;
    }
    QRect below(0, 0, width(), height());
    if (anchor_) {
        const QPoint bottomLeft = anchor_->mapTo(window, QPoint(0, anchor_->height()));
        below = QRect(bottomLeft.x(), bottomLeft.y(), anchor_->width(), height() - bottomLeft.y());
    }
    // The room below the anchor, inside the window; what does not fit there scrolls.
    const int room = std::max(40, height() - below.top() - margin);
    const int scrollbar = wanted.height() > room ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    const int w = std::min(wanted.width() + scrollbar, width() - 2 * margin);
    const int h = std::min(wanted.height(), room);
    const int centred = below.left() + below.width() / 2 - w / 2;
    const int x = std::clamp(centred, margin, std::max(margin, width() - margin - w));
    frame_->setGeometry(x, below.top(), w, h);
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (kind_ == Kind::popover && dismissed_) dismissed_();
}

void Overlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (dismissed_) dismissed_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Overlay::paintEvent(QPaintEvent*) {
    if (kind_ != Kind::sheet) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // The content's size changed (a message line came, rows were added): fit the frame to it.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace orlix
