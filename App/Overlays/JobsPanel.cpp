// Blocks and rows are reused by key; a bring-in scrolls with a short ease and times the glow on the
// frame clock, so a pinned clock pins the glow.
#include "App/Model/Model.hpp"

#include "App/Overlays/JobsPanel.hpp"

#include <algorithm>
#include <cctype>

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Overlays/GroupHeader.hpp"
#include "App/Overlays/JobRows.hpp"
#include "App/Overlays/KeptRows.hpp"
#include "App/Overlays/PanelTitle.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Theme/FrameTicker.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The four-iterator form also compares lengths, so a prefix does not match, while two empty
// strings do: an empty reveal finds a printer without a serial. The unsigned char parameters
// matter because std::tolower is undefined for negative values.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The head: the title, 10 points in on the leading side, 8 on the trailing side, 6 above and below.
QWidget* titleHead(const QString& text) {
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    Mirror::margins(*row, 10, 6, 8, 6);
    row->addWidget(new PanelTitle(text, head));
    return head;
}

// A muted line for an empty list: 13 points, 12 in left and right, 10 above and 14 below.
QWidget* emptyText(const QString& text) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 10, 12, 14);
    QLabel* label = TextStyles::muted(text, holder, 13);
    label->setWordWrap(true);
    // showEmpty() finds the label by this name to renew its text, so the two must stay the same.
    label->setObjectName("empty");
    column->addWidget(label);
    return holder;
}

} // namespace

// The bottom margin is the free space under the glow's box, so it must be the same `below` that
// paintEvent() takes off the height. The other margins lie inside the box.
GroupBlock::GroupBlock(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, below);
    column->setSpacing(0);
    header_ = new GroupHeader(this);
    column->addWidget(header_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    rows_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rows_);
}

// Matches the group's jobs with the rows already there. Each row in use moves from byId_ to
// `kept`, so what is left in byId_ at the end belongs to jobs that are gone. Job ids must be
// distinct within a group, as `kept` holds one row per id.
void GroupBlock::setGroup(const JobGroup& g, bool viewed) {
    setObjectName(QStringLiteral("group-%1").arg(g.printer.number));
    header_->setGroup(g, viewed);
    std::map<std::string, QPointer<QWidget>> kept;
    for (std::size_t i = 0; i < g.jobs.size(); ++i) {
        const JobRecord& job = g.jobs[i];
        QWidget* row = nullptr;
        // A row is reused only if it still exists and its kind fits the job: ended jobs need a
        // StoppedJobRow, others a JobRow. If the kind is wrong, `row` stays null and a new one is
        // made below.
        if (auto found = byId_.find(job.id); found != byId_.end() && found->second) {
            if (job.isTerminal()) {
                if (auto* stopped = qobject_cast<StoppedJobRow*>(found->second)) {
                    stopped->setJob(job);
                    row = stopped;
                }
            } else if (auto* live = qobject_cast<JobRow*>(found->second)) {
                live->setJob(job);
                row = live;
            }
            // The job ended or started again: its row changes kind.
            if (!row) KeptRows::remove(*rows_, *found->second);
            // Comes after the last use of `found`, and must happen for a reused row too, or
            // removeAll() would delete it at the end.
            byId_.erase(found);
        }
        if (!row) {
            if (job.isTerminal()) row = new StoppedJobRow(m_, job, this);
            else row = new JobRow(m_, job, this);
        }
        // Rows before i are already in place, so rows no longer wanted are pushed towards the end
        // until removeAll() takes them out.
        KeptRows::place(*rows_, *row, static_cast<int>(i));
        kept[job.id] = row;
    }
    KeptRows::removeAll(*rows_, byId_);
    byId_ = std::move(kept);
}

// Answers null for an unknown id and also for a row that has been destroyed, since the guarded
// pointer clears itself.
QWidget* GroupBlock::row(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second.data();
}

// Read from the layout, because the map is sorted by id and does not know the order on screen.
std::vector<std::string> GroupBlock::order() const {
    std::vector<std::string> ids;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* w = rows_->itemAt(i)->widget();
        if (auto* live = qobject_cast<JobRow*>(w)) ids.push_back(live->id());
        else if (auto* stopped = qobject_cast<StoppedJobRow*>(w)) ids.push_back(stopped->id());
    }
    return ids;
}

// An unchanged strength returns early, so frames during the full-strength hold cause no repaint.
void GroupBlock::setGlow(double strength) {
    if (strength == glow_) return;
    glow_ = strength;
    update();
}

// Painted by the block itself, so it lies beneath the heading and the rows. Strength scales the
// opacity: 0.5 gives 0.165.
void GroupBlock::paintEvent(QPaintEvent*) {
    if (glow_ <= 0) return;
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect().adjusted(0, 0, 0, -below)), 10, withOpacity(Zavren::busy, glow_ * 0.33),
                         Qt::transparent, 0);
}

// The ticker starts switched off; bringIn() turns it on and glowFrame() turns it off again once
// the glow is over.
JobsPanel::JobsPanel(Model& m, QWidget* parent)
    : PanelShell(parent), m_(m), frames_(new FrameTicker(*this, [this] { glowFrame(); })) {
    setObjectName("jobsPanel");
    frames_->setWanted(false);
}

void JobsPanel::glowFrame() {
    const double t = FrameClock::now();
    const double strength = flash(t);
    if (glowing_)
        if (GroupBlock* b = block(*glowing_)) b->setGlow(strength);
    // Zero strength alone is not enough to stop: flash() also answers 0 while the clock reads
    // earlier than the last bring-in, and that glow is still to come. With a pinned clock the
    // ticker goes on until the time moves past the fade.
    const bool settled = strength <= 0 && lastBringIn_ && !fades_.empty() && t >= fades_.front() + fade;
    if (settled) frames_->setWanted(false);
}

double JobsPanel::flash() const { return flash(FrameClock::now()); }

// Computed from the time alone, with no state advanced per frame. After a bring-in at 100.0 the
// fade starts at 100.4: the answer is 1 until then, 0.5 at 101.2 and 0 from 102.0 on.
double JobsPanel::flash(double t) const {
    if (!lastBringIn_ || t < *lastBringIn_) return 0;
    // The first fade scheduled after the last jump to full fades it; later ones find it faded.
    for (const double start : fades_) {
        // Skips fades that belong to an earlier bring-in. With bring-ins at 100.0 and 101.0 the
        // starts are 100.4 and 101.4; the first is passed over, so the block stays full until
        // 101.4.
        if (start < *lastBringIn_) continue;
        if (t < start) return 1;
        return std::clamp(1.0 - (t - start) / fade, 0.0, 1.0);
    }
    return 1;
}

GroupBlock* JobsPanel::block(std::int64_t number) const {
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : found->second.data();
}

// Fills the content first, then fits the panel, then brings in, because bringIn() looks up a block
// that must exist by then. The head is made once, but its title is set on every call to follow the
// language.
void JobsPanel::show(const std::vector<JobGroup>& groups, int width, int maxHeight,
                     const std::optional<std::string>& reveal) {
    if (!head()) setHead(titleHead(L10n::t("jobs.title")));
    if (auto* title = head()->findChild<PanelTitle*>()) title->setText(L10n::t("jobs.title"));
    if (groups.empty()) showEmpty();
    else showGroups(groups);
    fit(width, maxHeight);
    // A refresh with the same reveal does not scroll or glow again, so it leaves the user's own
    // scroll position alone. Only the first show or a different reveal does.
    const bool changed = !shownOnce_ || reveal != reveal_;
    shownOnce_ = true;
    reveal_ = reveal;
    if (changed) bringIn(groups);
}

void JobsPanel::showEmpty() {
    // Content without a list is the empty text from before, so only its wording is renewed.
    if (!scroll_ && content()) {
        if (auto* label = content()->findChild<QLabel*>("empty")) label->setText(L10n::t("jobs.empty"));
        return;
    }
    // The blocks go with the list they stand in. blocks_ is a plain pointer, unlike scroll_ and
    // body_, and has to be cleared by hand or it would dangle.
    byNumber_.clear();
    blocks_ = nullptr;
    setContent(emptyText(L10n::t("jobs.empty")));
}

// Makes the list if there is none, then reuses blocks by printer number the way
// GroupBlock::setGroup() reuses rows: those still in byNumber_ after the loop have no group any
// more and are removed.
void JobsPanel::showGroups(const std::vector<JobGroup>& groups) {
    if (!scroll_) {
        QScrollArea* scroll = KeptRows::scrollList(QStringLiteral("jobsList"), 0, blocks_);
        scroll_ = scroll;
        body_ = scroll->widget();
        byNumber_.clear();
        setContent(scroll);
    }
    const std::optional<PrinterEntry> selected = m_.selected();
    std::map<std::int64_t, QPointer<GroupBlock>> kept;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const JobGroup& g = groups[i];
        GroupBlock* b = nullptr;
        if (auto found = byNumber_.find(g.printer.number); found != byNumber_.end() && found->second) {
            b = found->second;
            byNumber_.erase(found);
        } else {
            b = new GroupBlock(m_, body_);
        }
        b->setGroup(g, selected && selected->number == g.printer.number);
        KeptRows::place(*blocks_, *b, static_cast<int>(i));
        kept[g.printer.number] = b;
    }
    KeptRows::removeAll(*blocks_, byNumber_);
    byNumber_ = std::move(kept);
    // Lays the blocks out now instead of at a later layout event, ahead of the fit() that show()
    // calls next.
    blocks_->activate();
}

// Does nothing without a reveal or when no group has that serial; a glow already running then goes
// on. The first matching group wins.
void JobsPanel::bringIn(const std::vector<JobGroup>& groups) {
    if (!reveal_) return;
    const JobGroup* found = nullptr;
    for (const auto& g : groups) {
        if (sameIgnoringCase(g.printer.serial, *reveal_)) {
            found = &g;
            break;
        }
    }
    if (!found) return;
    const std::int64_t number = found->printer.number;
    // Only a printer with a serial glows; an empty reveal only scrolls.
    if (glowing_ && *glowing_ != number)
        if (GroupBlock* old = block(*glowing_)) old->setGlow(0);
    glowing_ = found->printer.serial.empty() ? std::nullopt : std::optional<std::int64_t>(number);
    if (glowing_) {
        const double now = FrameClock::now();
        lastBringIn_ = now;
        // Drops fades that are already over: at 104.0 a start of 101.4 goes, having ended at
        // 103.0. One still running stays, but flash() skips it as older than the new jump.
        fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [now](double s) { return s + fade < now; }),
                     fades_.end());
        fades_.push_back(now + hold);
        // Lights the block at once instead of waiting for the first frame.
        if (GroupBlock* b = block(number)) b->setGlow(flash(now));
        frames_->setWanted(true);
    }
    // The scroll waits for the layout of this refresh, then eases the block to the top.
    QPointer<JobsPanel> self(this);
    // Carries the printer number, not the block, because another refresh may remove the block
    // before the timer fires; it is looked up again then.
    QTimer::singleShot(0, this, [self, number] {
        if (!self || !self->scroll_) return;
        GroupBlock* b = self->block(number);
        if (!b) return;
        if (self->body_ && self->body_->layout()) self->body_->layout()->activate();
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        // A block near the end cannot reach the top: at y 900 with a maximum of 600 the target is
        // 600.
        const int target = std::clamp(b->y(), bar->minimum(), bar->maximum());
        self->scrollTarget_ = target;
        // Two running animations would both move the bar, so the older one is stopped; it then
        // deletes itself.
        if (self->ease_) self->ease_->stop();
        auto* ease = new QVariantAnimation(self);
        ease->setStartValue(bar->value());
        ease->setEndValue(target);
        ease->setDuration(250);
        ease->setEasingCurve(QEasingCurve::OutCubic);
        // The animation belongs to the panel and can outlive the bar when the list is replaced,
        // hence the guard.
        QPointer<QScrollBar> guarded(bar);
        connect(ease, &QVariantAnimation::valueChanged, self, [guarded](const QVariant& v) {
            if (guarded) guarded->setValue(v.toInt());
        });
        self->ease_ = ease;
        ease->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace orlix
