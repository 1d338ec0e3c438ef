// The head's links and the rows follow the one copy of the list each refresh takes.
#include "App/Overlays/NoticePanel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Overlays/After.hpp"
#include "App/Overlays/Chip.hpp"
#include "App/Overlays/KeptRows.hpp"
#include "App/Overlays/LinkButton.hpp"
#include "App/Overlays/PanelTitle.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Model/Model.hpp"

namespace orlix {

namespace {

// Shows the model's notices as a list of clickable rows under a head with two links. Each show
// copies the list once, sets the head from it, puts up either the rows or the empty message, and
// fits the panel last. Rows are matched by notice id, so a notice that stays in the list keeps its
// widget and only gets new contents. A row's callbacks carry the id alone: a click goes back
// through the panel, which queues the work, while ✕ calls the model directly. None of these
// callbacks redraws the panel; changes appear with the next show.
std::chrono::system_clock::time_point timeOf(Date d) {
    // The seconds may have a fraction, so they pass through a double duration before the cast to
    // the clock's whole ticks, which drops what is smaller than one tick.
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(d.secondsSince1970)));
}

// The ✕ of a row: 12-point muted, padded 8 on the leading side, 4 on the trailing side, 8 below.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent) {
        setText(QStringLiteral("\u2715"));
        setFont(Fonts::system(12));
        setCursor(Qt::PointingHandCursor);
        setObjectName("remove");
        const QFontMetricsF metrics(font());
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 12,
                     static_cast<int>(std::ceil(metrics.height())) + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Leaves the padding out of the text's box, but the padding still belongs to the button
        // and answers clicks. The leading 8 and trailing 4 swap sides in a mirrored layout.
        const QRect r = Mirror::rect(*this, QRect(8, 0, width() - 12, height() - 8));
        painter.setFont(font());
        painter.setPen(isDown() ? withOpacity(Zavren::muted, 0.5) : Zavren::muted);
        painter.drawText(r, Qt::AlignCenter, text());
    }
};

} // namespace

// The unread dot's column (12 wide, the dot 11 below the top) and the icon (28 across, 1 below the
// top, 11 free after it), painted together.
class BellRow::Mark : public QWidget {
public:
    explicit Mark(QWidget* parent) : QWidget(parent) {
        setFixedSize(12 + 28 + 11, 29);
        // Without this the mark would be the target of clicks on the dot and icon; now they go to
        // the row beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool unread = false;
    QColor accent;
    Notice n;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (unread) {
            QPainterPath dot;
            // Centred in its 12-wide column: 2.5 + 7 / 2 = 6.
            dot.addEllipse(Mirror::rect(*this, QRectF(2.5, 11, 7, 7)));
            painter.fillPath(dot, Zavren::purple);
        }
        const QRectF icon = Mirror::rect(*this, QRectF(12, 1, 28, 28));
        QPainterPath disc;
        disc.addEllipse(icon);
        painter.fillPath(disc, withOpacity(accent, 34.0 / 255.0));
        // The kind's mark at 14 points, its strokes 2.6 units of the design box wide.
        const char* mark = Symbols::tick;
        // The order matters: a new printer gets the plus whatever its partial flag says, and a
        // partial print gets the exclamation mark even when its kind is printed. The tick is left
        // for a print that is whole.
        if (n.kind == NoticeKind::newPrinter) mark = Symbols::plus;
        else if (n.kind == NoticeKind::failed || n.kind == NoticeKind::needsHand || n.partial)
            mark = Symbols::exclamation;
        const double points = 14;
        const QRectF box(icon.center() - QPointF(points / 2, points / 2), QSizeF(points, points));
        // The design box is 24 units wide, so at 14 points the stroke is 2.6 * 14 / 24, about 1.5
        // points.
        Symbols::stroke(painter, box, mark, accent, 2.6 * (points / 24.0));
    }
};

// Builds the widgets once, with empty texts; setNotice fills them. The row is not usable as a
// notice's row before that call.
BellRow::BellRow(std::function<void()> onClick, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    Mirror::margins(*row, 6, 8, 4, 8);
    row->setSpacing(0);
    mark_ = new Mark(this);
    row->addWidget(mark_, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    text->setContentsMargins(0, 0, 0, 0);
    title_ = new LineText(Fonts::system(13), Zavren::ink, {.expanding = true}, this);
    detail_ = new LineText(Fonts::system(12), Zavren::muted, {.expanding = true}, this);
    place_ = new LineText(Fonts::system(11.5), Zavren::muted, {.expanding = true}, this);
    // Place and time ask only for their own width, so the chip follows right after them and the
    // stretch behind it takes the rest of the line.
    place_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    chip_ = new Chip(QString(), Zavren::good, this);
    auto* third = new QHBoxLayout;
    third->setContentsMargins(0, 2, 0, 0);
    third->setSpacing(0);
    third->addWidget(place_, 0, Qt::AlignVCenter);
    third->addWidget(chip_, 0, Qt::AlignVCenter);
    third->addStretch(1);
    text->addWidget(title_);
    text->addWidget(detail_);
    text->addLayout(third);
    row->addLayout(text, 1);
    remove_ = new RemoveButton(this);
    // A left click on the button is handled by the button, so it does not also run the row's
    // onClick_.
    connect(remove_, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(remove_, 0, Qt::AlignTop);
}

// Serves new and reused rows alike, so it sets everything that depends on the notice, including
// the hidden state of the detail line and chip. Anything left out here would keep the previous
// contents when a row is reused.
void BellRow::setNotice(const Notice& n) {
    n_ = n;
    setObjectName(QStringLiteral("notice-%1").arg(n.id));
    mark_->unread = !n.read;
    const StateLooks::NoticeRow look = StateLooks::notice(n.kind, n.partial);
    mark_->accent = look.accent;
    mark_->n = n;
    mark_->update();
    title_->setFont(Fonts::system(13, n.read ? QFont::Normal : QFont::DemiBold));
    title_->setText(NoticePanel::title(n));
    const QString detail = NoticePanel::detail(n);
    detail_->setText(detail);
    detail_->setColor(look.detail);
    // A hidden line takes no room in the layout, so a plain printed notice is one line shorter.
    detail_->setVisible(!detail.isEmpty());
    place_->setText(NoticePanel::placeAndTime(n));
    const auto [chipText, chipColour] = NoticePanel::chip(n);
    chip_->set(chipText, chipColour);
    chip_->setVisible(!chipText.isEmpty());
    remove_->setToolTip(L10n::t("bell.remove"));
    remove_->setAccessibleName(L10n::t("bell.remove"));
    update();
}

void BellRow::paintEvent(QPaintEvent*) {
    if (n_.read) return;
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect()), 9, Zavren::tint, Qt::transparent, 0);
}

void BellRow::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a press of another button in between disarms it. Accepting
    // the event keeps it from passing on to the parent and brings the release here.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void BellRow::mouseReleaseEvent(QMouseEvent* event) {
    // The release must also be inside the row, so dragging out before letting go cancels the
    // click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback runs, so the row's state is settled by the time other code takes
    // over.
    pressed_ = false;
    event->accept();
    if (click && onClick_) onClick_();
}

// Keeps a reference to the model, which must outlive the panel. The links start without text; show
// sets their words and decides which are visible.
NoticePanel::NoticePanel(Model& m, Actions actions, QWidget* parent)
    : PanelShell(parent), m_(m), actions_(std::move(actions)) {
    setObjectName("bellPanel");
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    Mirror::margins(*row, 10, 6, 8, 6);
    row->setSpacing(0);
    title_ = new PanelTitle(QString(), head);
    row->addWidget(title_, 1);
    readAll_ = new LinkButton(
        QString(), [this] { m_.markNoticesRead(); }, head);
    readAll_->setObjectName("readAll");
    clear_ = new LinkButton(
        QString(), [this] { m_.clearNotices(); }, head);
    clear_->setObjectName("clear");
    row->addWidget(readAll_);
    // This gap is item 2 of the head's layout, after the title and the first link. showHead finds
    // it by that index, so adding or moving items before it means changing the index there too.
    row->addSpacing(10);
    row->addWidget(clear_);
    setHead(head);
}

// A partial notice gets the same wording whether its kind is printed or failed. The return after
// the switch covers a value outside the listed kinds.
QString NoticePanel::title(const Notice& n) {
    const QString job = QString::fromStdString(n.jobName);
    switch (n.kind) {
    case NoticeKind::printed: return L10n::t(n.partial ? "bell.partial" : "bell.printed", {job});
    case NoticeKind::failed: return L10n::t(n.partial ? "bell.partial" : "bell.failed", {job});
    case NoticeKind::needsHand: return L10n::t("bell.hand", {QString::fromStdString(n.printerName)});
    case NoticeKind::newPrinter: return L10n::t("bell.newprinter");
    }
    return job;
}

// An empty result makes setNotice hide the detail line.
QString NoticePanel::detail(const Notice& n) {
    switch (n.kind) {
    case NoticeKind::printed: return {};
    case NoticeKind::failed: return L10n::cut(L10n::t(n.key));
    case NoticeKind::needsHand:
        return L10n::cut(L10n::t(n.key)) + L10n::separator() + QString::fromStdString(n.jobName);
    case NoticeKind::newPrinter: return L10n::t("printer.serial.fmt", {QString::fromStdString(n.serial)});
    }
    return {};
}

QString NoticePanel::placeAndTime(const Notice& n) {
    const QString time = L10n::time(timeOf(n.at));
    if (n.kind == NoticeKind::newPrinter) return time;
    return QString::fromStdString(n.printerName) + L10n::separator() + time;
}

// An empty text means no chip. A resolved notice names the time it took, from notice to resolution
// in seconds: raised at 1000 and resolved at 1300 passes 300 to after. With no resolution time, or
// when after gives no value, the chip uses the quick wording.
std::pair<QString, QColor> NoticePanel::chip(const Notice& n) {
    const QColor colour = StateLooks::chip(n.state);
    switch (n.state) {
    case NoticeState::none: return {QString(), colour};
    case NoticeState::open: return {L10n::t("bell.open"), colour};
    case NoticeState::resolved:
        if (n.resolvedAt) {
            if (const auto d = after(n.resolvedAt->secondsSince1970 - n.at.secondsSince1970))
                return {L10n::t("bell.resolved", {*d}), colour};
        }
        return {L10n::t("bell.resolved.quick"), colour};
    }
    return {QString(), colour};
}

// Null for an id without a row, and also when the row's widget has been deleted, since the map
// holds guarded pointers.
BellRow* NoticePanel::row(std::int64_t id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second.data();
}

void NoticePanel::act(const Notice& n) {
    // The notice is a reference into the clicked row, which may be updated or deleted before the
    // queued step runs, so what that step needs is copied now.
    const std::int64_t id = n.id;
    const bool open = n.state == NoticeState::open;
    const NoticeKind kind = n.kind;
    const std::string serial = n.serial;
    QPointer<NoticePanel> self(this);
    // Runs once the event loop is back in control, after the row's mouse handler has returned. If
    // the panel is destroyed first, the timer's context object keeps the step from running.
    QTimer::singleShot(0, this, [self, id, open, kind, serial] {
        if (!self) return;
        self->m_.markNoticeRead(id);
        if (!open) return;
        // Only open notices get this far. An open notice of the printed kind is marked read and
        // leads nowhere.
        if (kind == NoticeKind::newPrinter) {
            if (self->actions_.onNewPrinter) self->actions_.onNewPrinter();
        } else if (kind == NoticeKind::failed || kind == NoticeKind::needsHand) {
            if (self->actions_.onOpenJobs) self->actions_.onOpenJobs(serial);
        }
    });
}

void NoticePanel::show(int width, int maxHeight) {
    // One copy serves both head and rows, so the links cannot disagree with the rows shown, and a
    // model change meanwhile cannot disturb the loop.
    const std::vector<Notice> list = m_.notices();
    showHead(list);
    if (list.empty()) showEmpty();
    else showRows(list);
    fit(width, maxHeight);
}

// The title, and the links while they have something to do.
void NoticePanel::showHead(const std::vector<Notice>& list) {
    title_->setText(L10n::t("bell.title"));
    readAll_->setText(L10n::t("bell.readall"));
    clear_->setText(L10n::t("bell.clear"));
    // An empty list makes both tests false, so both links are hidden. A notice without a state
    // counts as not open and is enough to show the clear link.
    const bool unread = std::any_of(list.begin(), list.end(), [](const Notice& n) { return !n.read; });
    const bool notOpen =
        std::any_of(list.begin(), list.end(), [](const Notice& n) { return n.state != NoticeState::open; });
    readAll_->setVisible(unread);
    clear_->setVisible(notOpen);
    for (auto* link : {readAll_, clear_}) link->updateGeometry();
    // The 10 points before "Clear resolved" go with it.
    if (auto* row = qobject_cast<QHBoxLayout*>(head()->layout())) {
        if (QSpacerItem* gap = row->itemAt(2)->spacerItem()) {
            gap->changeSize(notOpen ? 10 : 0, 0);
            // A spacer's new size takes effect only after its layout is invalidated.
            row->invalidate();
        }
    }
}

void NoticePanel::showEmpty() {
    // Builds the message only when the list is showing or nothing is yet; a repeated call just
    // renews the text. The list's pointers and row map are reset together, so the next showRows
    // starts a new list.
    if (scroll_ || !content()) {
        scroll_ = nullptr;
        rows_ = nullptr;
        byId_.clear();
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(12, 10, 12, 14);
        QLabel* label = TextStyles::muted(QString(), holder, 13);
        label->setObjectName("empty");
        label->setWordWrap(true);
        column->addWidget(label);
        setContent(holder);
    }
    if (auto* label = content()->findChild<QLabel*>("empty")) label->setText(L10n::t("bell.empty"));
}

// One row per notice in the list's order, kept by id.
void NoticePanel::showRows(const std::vector<Notice>& list) {
    if (!scroll_) {
        QScrollArea* scroll = KeptRows::scrollList(QStringLiteral("noticeList"), 2, rows_);
        scroll_ = scroll;
        byId_.clear();
        setContent(scroll);
    }
    QWidget* body = scroll_->widget();
    // Rows in use move from byId_ to kept, so byId_ ends up holding what the list no longer has.
    // With old rows 3 and 2 and a list of 5, 3: row 5 is created, row 3 is reused, and 2 stays
    // behind for removal.
    std::map<std::int64_t, QPointer<BellRow>> kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Notice& n = list[i];
        BellRow* row = nullptr;
        if (auto found = byId_.find(n.id); found != byId_.end() && found->second) {
            row = found->second;
            byId_.erase(found);
        } else {
            QPointer<NoticePanel> self(this);
            const std::int64_t id = n.id;
            row = new BellRow(
                [self, id] {
                    // The notice is looked up at the time of the click, so the action sees the
                    // row's latest state and not the one it was created with.
                    if (!self) return;
                    if (BellRow* r = self->row(id)) self->act(r->notice());
                },
                [self, id] {
                    if (self) self->m_.removeNotice(id);
                },
                body);
        }
        row->setNotice(n);
        KeptRows::place(*rows_, *row, static_cast<int>(i));
        kept[n.id] = row;
    }
    // Must come before the map is replaced, as byId_ now names the rows to drop.
    KeptRows::removeAll(*rows_, byId_);
    byId_ = std::move(kept);
    // Lays the rows out now, before show goes on to fit the panel.
    rows_->activate();
}

} // namespace orlix
