// The bar is drawn from its leading edge, so it fills from the right in Arabic.
#include "App/StatusScreen/ProgressRow.hpp"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/FrameTicker.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Pages below 1 return before the division, so a zero count never divides. Otherwise 3 of 12 gives
// 0.25, 15 of 12 is held at 1, and a negative number printed gives 0.
double ProgressBar::fraction(std::int64_t pagesPrinted, std::int64_t pages) {
    if (pages < 1) return 1;
    return std::clamp(static_cast<double>(pagesPrinted) / static_cast<double>(pages), 0.0, 1.0);
}

// At t = 0.45 the phase is a quarter of the period and the result is −0.5; at 0.9 it is 0. fmod
// keeps the sign of t, so a negative time is moved up by one period first: −0.45 becomes 1.35 and
// gives 0.5.
double ProgressBar::sweep(double t) {
    double phase = std::fmod(t, 1.8);
    if (phase < 0) phase += 1.8;
    return phase / 1.8 * 2 - 1;
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), ticker_(new FrameTicker(*this)) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Nothing moves until setProgress asks for it, so the ticker starts switched off.
    ticker_->setWanted(false);
}

bool ProgressBar::ticking() const { return ticker_->running(); }

void ProgressBar::setProgress(std::int64_t pagesPrinted, std::int64_t pages, const QColor& accent, bool moving) {
    pagesPrinted_ = pagesPrinted;
    pages_ = pages;
    accent_ = accent;
    moving_ = moving;
    ticker_->setWanted(moving);
    update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    p.fillPath(track, withOpacity(accent_, 34.0 / 255));

    const double fillWidth = w * fraction(pagesPrinted_, pages_);
    // With nothing printed the pale track stands alone. A job without a page count passes this
    // test, because its fraction is 1.
    if (fillWidth <= 0) return;
    // A fill narrower than the bar's height gets half its own width as radius: 4 points wide gives
    // 2, not 5.
    const double radius = std::min(fillWidth, h) / 2;
    // The fill grows from the leading edge; its gradient runs from the leading edge too.
    const QRectF fillBox = Mirror::rect(*this, QRectF(0, 0, fillWidth, h));
    // A zero-width rectangle goes through the same mirroring as the fill, so the gradient keeps to
    // the fill's direction in both layouts.
    const auto x = [&](double fromLeading) { return Mirror::rect(*this, QRectF(fromLeading, 0, 0, h)).x(); };
    QPainterPath fill;
    fill.addRoundedRect(fillBox, radius, radius);
    QLinearGradient gradient;
    if (moving_) {
        // The gradient starts between −fillWidth and +fillWidth. Its pale part lies at 0.38 to
        // 0.62 of its length, thus wholly outside the fill at both extremes, and the jump back to
        // the start can't be seen.
        const double start = sweep(FrameClock::now()) * fillWidth;
        gradient = QLinearGradient(x(start), 0, x(start + fillWidth), 0);
        gradient.setColorAt(0, accent_);
        gradient.setColorAt(0.38, accent_);
        gradient.setColorAt(0.5, withOpacity(accent_, 0.55));
        gradient.setColorAt(0.62, accent_);
        gradient.setColorAt(1, accent_);
    } else {
        gradient = QLinearGradient(x(0), 0, x(fillWidth), 0);
        gradient.setColorAt(0, withOpacity(accent_, 0.8));
        gradient.setColorAt(1, accent_);
    }
    // The shifted gradient covers only part of the fill; padding continues its end colour, the
    // plain accent while moving, over the rest.
    gradient.setSpread(QGradient::PadSpread);
    // A full bar for an unknown page count is dimmed, which tells it from a finished one. The
    // track is already painted and keeps its strength.
    p.setOpacity(pages_ >= 1 ? 1.0 : 0.45);
    p.fillPath(fill, gradient);
}

ProgressRow::ProgressRow(std::function<void()> onCancel, QWidget* parent) : QWidget(parent) {
    bar_ = new ProgressBar(this);
    count_ = new LineText(Fonts::system(12.5, QFont::DemiBold), Zavren::ink2,
                          {.alignment = Qt::AlignTrailing, .tip = LineText::Tip::never}, this);
    // The floor of 64 holds the column for short counts, so the bar doesn't change length while
    // the text needs less.
    count_->setMinimumWidth(64);
    count_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    cancel_ = new SmallButton(QString(), true, std::move(onCancel), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(12);
    row->addWidget(bar_, 1, Qt::AlignVCenter);
    row->addWidget(count_, 0, Qt::AlignVCenter);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);
    setMaximumWidth(maxWidth);
}

void ProgressRow::setJob(const JobRecord& job, const QColor& accent, bool moving, bool canceling) {
    bar_->setProgress(job.pagesPrinted, job.pages, accent, moving);
    // A hidden count takes no room in the layout, so the bar widens into its place.
    count_->setVisible(job.pages >= 1);
    count_->setText(L10n::t("status.pages", {QString::number(job.pagesPrinted), QString::number(job.pages)}));
    cancel_->setText(L10n::t("job.cancel"));
    cancel_->updateGeometry();
    // Cancel stays disabled while the caller reports a cancel under way, and a later call with
    // false enables it again.
    cancel_->setEnabled(!canceling);
}

} // namespace orlix
