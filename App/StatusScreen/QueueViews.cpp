// Rows keep their widgets across refreshes, so a pressed button or the scroll position survives a
// revision. Cancel goes straight to the print service.
#include "App/Model/Model.hpp"

#include "App/StatusScreen/QueueViews.hpp"

#include <chrono>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/SvgPath/Qt/StrokedIcon.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/Pill.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/ScrollBars.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "OrlixCore/Service/JobState.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"

namespace orlix {

namespace {

// A stroked symbol of the design box at `size` points in its colour, stroked like the font's weight.
StrokedIcon* symbol(const char* glyph, const QColor& color, int size, double lineWidth, QWidget* parent) {
    auto* icon = new StrokedIcon(glyph, color, lineWidth, false, parent);
    icon->setFixedSize(size, size);
    return icon;
}

// The position badge of a row: a 26-point disc at the leading edge of a 38-point slot.
class PositionBadge : public QWidget {
public:
    // The slot is 12 points wider than the disc. That is the gap before the texts, since the row's
    // own layout has no spacing.
    explicit PositionBadge(QWidget* parent) : QWidget(parent) { setFixedSize(38, 26); }
    void set(int n, bool printing) {
        n_ = n;
        printing_ = printing;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRect disc = Mirror::rect(*this, QRect(0, 0, 26, 26));
        QPainterPath circle;
        circle.addEllipse(QRectF(disc));
        p.fillPath(circle, printing_ ? Zavren::purple : Zavren::disc);
        p.setFont(Fonts::system(12, QFont::Bold));
        p.setPen(printing_ ? QColor(Qt::white) : Zavren::deep);
        p.drawText(disc, Qt::AlignCenter, QString::number(n_));
    }

private:
    int n_ = 0;
    bool printing_ = false;
};

} // namespace

// ---- heading ----

QueueHeader::QueueHeader(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 16, 4, 8);
    row->setSpacing(8);
    row->addWidget(symbol(Symbols::threeLines, Zavren::purple, 14, 2.0, this), 0, Qt::AlignVCenter);
    title_ = new LineText(Fonts::system(14, QFont::DemiBold), Zavren::deep,
                          {.alignment = Qt::AlignLeading, .tip = LineText::Tip::always}, this);
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    badge_ = new QLabel(this);
    PlainText::label(*badge_);
    badge_->setObjectName(QStringLiteral("countBadge"));
    badge_->setFont(Fonts::system(11, QFont::Bold));
    // The radius is half the badge's height: a font height of 14 plus 1px of padding above and
    // below makes 16, and 14 / 2 + 1 gives 8. The font has to be set before this, as its metrics
    // are read here.
    badge_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px; padding: 1px 7px; }")
            .arg(Zavren::purple.name())
            .arg(badge_->fontMetrics().height() / 2 + 1));
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

// The title is translated anew at each call, so a language change shows with the next count. At
// zero the badge is hidden rather than showing 0.
void QueueHeader::setCount(std::size_t count) {
    title_->setText(L10n::t("status.queue"));
    badge_->setText(QString::number(count));
    badge_->setVisible(count >= 1);
}

// ---- one row ----

bool QueueRow::needsHand(const JobRecord& job) {
    // Either sign is enough: the held state itself, or a state key that the notice center counts
    // as needing a person. setJob picks the pill's colour by it.
    return job.state == JobState::held || NoticeCenter::needsHand(job.stateKey);
}

QString QueueRow::stateText(const JobRecord& job) {
    // A state key says more than the bare state and wins when present; without one the text key is
    // built from the state's raw value.
    if (!job.stateKey.empty()) return L10n::cut(L10n::t(job.stateKey));
    return L10n::t("job." + std::string(rawValue(job.state)));
}

// Parts that say nothing are left out: no page text for a count below 1, no sheet text for a job
// that starts at the first sheet. The creation time is added for every job, so the line has at
// least one part.
QString QueueRow::detailsLine(const JobRecord& job) {
    QStringList parts;
    if (job.pages == 1) parts << L10n::t("status.pages.one");
    else if (job.pages > 1) parts << L10n::t("status.pages.n", {QString::number(job.pages)});
    // startAt counts from zero and people count from one: 4 is shown as sheet 5, while 0 adds
    // nothing.
    if (job.startAt >= 1) parts << L10n::t("job.fromsheet", {QString::number(job.startAt + 1)});
    const auto since1970 = std::chrono::duration<double>(job.created.secondsSince1970);
    // The stored seconds are a floating-point number, which chrono doesn't convert to the clock's
    // integer ticks without an explicit cast.
    parts << L10n::time(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970)));
    return parts.join(L10n::separator());
}

QueueRow::QueueRow(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(0);
    badgeSlot_ = new PositionBadge(this);
    row->addWidget(badgeSlot_, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout();
    text->setSpacing(1);
    text->setContentsMargins(0, 0, 0, 0);
    name_ = new LineText(Fonts::system(13.5, QFont::DemiBold), Zavren::ink,
                         {.alignment = Qt::AlignLeading, .tip = LineText::Tip::always}, this);
    details_ = new LineText(Fonts::system(12), Zavren::muted,
                            {.alignment = Qt::AlignLeading, .tip = LineText::Tip::never}, this);
    // Ignored widths keep a long name from widening the row; both lines take what the badge, pill
    // and button leave over.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    details_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    text->addWidget(name_);
    text->addWidget(details_);
    row->addLayout(text, 1);
    row->addSpacing(12);
    pill_ = new Pill(QString(), Zavren::gray, this);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    cancel_ = new SmallButton(
        QString(), true,
        [this] {
            // The id is read when the button is pressed, not when the row is built, so the press
            // cancels the job the row shows at that moment. Before the first setJob the id is
            // empty and a press does nothing.
            if (!id_.empty()) m_.cancel(id_);
        },
        this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    row->addWidget(cancel_, 0, Qt::AlignVCenter);
}

// Safe to repeat on the same row: it overwrites the id and the texts and creates no widgets, which
// lets QueueList reuse rows.
void QueueRow::setJob(int n, const JobRecord& job, bool printing) {
    id_ = job.id;
    n_ = n;
    printing_ = printing;
    // The cast holds because the constructor puts a PositionBadge in this slot. The header sees
    // only a QWidget, as the badge type is local to this source file.
    static_cast<PositionBadge*>(badgeSlot_)->set(n, printing);
    name_->setText(QString::fromStdString(job.name));
    details_->setText(detailsLine(job));
    pill_->setText(stateText(job));
    pill_->setColor(StateLooks::jobPill(needsHand(job), printing));
    cancel_->setText(L10n::t("job.cancel"));
    cancel_->updateGeometry();
}

void QueueRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Painting::roundedBox(p, QRectF(rect()), 10, Zavren::tint, Zavren::rowLine, 1);
}

// ---- the list ----

QueueList::QueueList(Model& m, QWidget* parent) : CardSurface(parent), m_(m) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("queueScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    ScrollBars::inRoundedBox(*scroll_, 12);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    content_ = new QWidget();
    stack_ = new QVBoxLayout(content_);
    stack_->setContentsMargins(8, 8, 8, 8);
    stack_->setSpacing(6);
    // The stretch stays last and pushes the rows to the top. setQueue inserts from index 0 upward,
    // which keeps it behind them.
    stack_->addStretch(1);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false); // setWidget turns it on; the box's rounded corners show through
    layers->addWidget(scroll_);

    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(10);
    emptyColumn->addStretch(1);
    auto* disc = new QWidget(empty_);
    disc->setFixedSize(46, 46);
    disc->setObjectName(QStringLiteral("trayDisc"));
    disc->setStyleSheet(
        QStringLiteral("QWidget#trayDisc { background: %1; border-radius: 23px; }").arg(Zavren::tint.name()));
    auto* discLayout = new QVBoxLayout(disc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    discLayout->addWidget(symbol(Symbols::tray, hexColor(0xFFB3A6B6), 20, 1.5, disc), 0, Qt::AlignCenter);
    emptyColumn->addWidget(disc, 0, Qt::AlignHCenter);
    emptyText_ = TextStyles::muted(QString(), empty_, 12.5);
    emptyText_->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    layers->addWidget(empty_);
    // The list and the empty view share one layout and take turns; until the first setQueue the
    // empty view is the one shown.
    scroll_->hide();
}

std::vector<QueueRow*> QueueList::rows() const {
    std::vector<QueueRow*> out;
    // at() would throw for an unknown id. setQueue replaces the map and the order together, so
    // each id listed has its row.
    for (const auto& id : order_) out.push_back(rows_.at(id));
    return out;
}

// Matches the new queue to the existing rows by id, retires rows whose job has gone, then reorders
// the layout only if needed. Ids in the queue must be distinct, since the map holds one row for
// each.
void QueueList::setQueue(const std::vector<JobRecord>& queue, const std::optional<std::string>& live) {
    emptyText_->setText(L10n::t("status.queue.empty"));
    std::map<std::string, QueueRow*> kept;
    std::vector<std::string> order;
    for (const auto& job : queue) {
        auto it = rows_.find(job.id);
        QueueRow* row = it != rows_.end() ? it->second : new QueueRow(m_, content_);
        // The order holds the jobs already handled, so its size plus one is this job's position: 1
        // for the first. Without a live id no row counts as printing.
        row->setJob(static_cast<int>(order.size()) + 1, job, live && *live == job.id);
        kept[job.id] = row;
        order.push_back(job.id);
    }
    for (auto& [id, row] : rows_) {
        if (!kept.count(id)) {
            stack_->removeWidget(row);
            row->hide();
            // The row leaves the layout and the screen at once but is deleted later from the event
            // loop, so a row whose own Cancel press is still being handled isn't destroyed beneath
            // it.
            row->deleteLater();
        }
    }
    // A new or departed job changes the order too, so this also places new rows. Going from a, b,
    // c to b, c, d takes b and c out, then inserts b, c, d at 0, 1, 2. With an unchanged order the
    // layout isn't touched.
    if (order != order_) {
        for (const auto& id : order) stack_->removeWidget(kept[id]);
        int at = 0;
        for (const auto& id : order) stack_->insertWidget(at++, kept[id]);
    }
    // A child created under a parent that is already visible stays hidden until shown, so new rows
    // need this.
    for (const auto& id : order) kept[id]->show();
    // The old map still names the retired rows, so it is replaced only after the loop above has
    // dealt with them.
    rows_ = std::move(kept);
    order_ = std::move(order);
    scroll_->setVisible(!order_.empty());
    empty_->setVisible(order_.empty());
}

} // namespace orlix
