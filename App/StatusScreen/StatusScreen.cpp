// The shadows of the card and the list are painted here, behind them.
#include "App/Model/Model.hpp"

#include "App/StatusScreen/StatusScreen.hpp"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "App/StatusScreen/HeroCard.hpp"
#include "App/StatusScreen/QueueViews.hpp"
#include "App/StatusScreen/SoftShadow.hpp"
#include "App/StatusScreen/StatusOfModel.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

StatusScreen::StatusScreen(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
    setObjectName(QStringLiteral("screen0"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 12, 15, 14);
    column->setSpacing(0);
    card_ = new HeroCard(m_, this);
    header_ = new QueueHeader(this);
    list_ = new QueueList(m_, this);
    column->addWidget(card_);
    column->addWidget(header_);
    // The stretch of 1 gives the list the spare height.
    column->addWidget(list_, 1);
    card_->installEventFilter(this);
    list_->installEventFilter(this);
    // Comes last, since it writes to all three children.
    refresh();
}

bool StatusScreen::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == card_ || watched == list_) && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        update();
    // The base class does not consume the event, so the child still handles its own move or
    // resize.
    return QWidget::eventFilter(watched, event);
}

void StatusScreen::refresh() {
    // One status model feeds all three views, so the card, the count and the list agree.
    const StatusModel s = statusOf(m_);
    card_->setStatus(s);
    header_->setCount(s.queue.size());
    list_->setQueue(s.queue, s.live ? std::optional<std::string>(s.live->id) : std::nullopt);
}

void StatusScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A parent paints before its children, so the card covers the middle and the rim shows around
    // it. With blur 8 the outermost ring reaches 4 points past the box, and the offset of 2 makes
    // that 6 below it.
    SoftShadow::paint(p, QRectF(card_->geometry()), 12, withOpacity(Zavren::deep, 0.13), 8, {0, 2});
    SoftShadow::paint(p, QRectF(list_->geometry()), 12, withOpacity(Zavren::deep, 0.09), 5, {0, 1});
}

} // namespace orlix
