// A plain accent band; the buttons sit at the trailing end, so they move to the left in Arabic.
#include "App/Chrome/HeaderBand.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "App/Theme/SmallButton.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

QString HeaderBand::badge(std::int64_t count) {
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

HeaderBand::HeaderBand(HeaderActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(8);
    row->addStretch(1);
    jobs_ = new SmallButton(QString(), true, [this] { if (actions_.onJobs) actions_.onJobs(); }, this);
    bell_ = new SmallButton(QString(), true, [this] { if (actions_.onBell) actions_.onBell(); }, this);
    lang_ = new SmallButton(QString(), true, [this] { if (actions_.onLang) actions_.onLang(); }, this);
    jobs_->setObjectName("jobs");
    bell_->setObjectName("bell");
    lang_->setObjectName("lang");
    for (auto* b : {jobs_, bell_, lang_}) row->addWidget(b, 0, Qt::AlignVCenter);
    show(figures_);
}

void HeaderBand::show(const HeaderFigures& figures) {
    figures_ = figures;
    // Stand-in marks until the header's own drawn buttons: three lines for jobs, a ring for notices.
    jobs_->setText(QStringLiteral("\u2261 ") + badge(static_cast<std::int64_t>(figures.jobsCount)) +
                   (figures.jobsHand ? QStringLiteral(" !") : QString()));
    bell_->setText(QStringLiteral("\u25C9 ") + badge(figures.bellCount));
    lang_->setText(figures.langName);
    for (auto* b : {jobs_, bell_, lang_}) b->updateGeometry();
}

void HeaderBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Zavren::purple);
}

void HeaderBand::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && actions_.onBackground) actions_.onBackground();
    event->accept();
}

} // namespace orlix
