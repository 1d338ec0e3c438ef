// The first line is painted (dot, name cut with "…", muted remark, count at the trailing end); the
// title and the hint are wrapping labels set 17 points in, under the name.
#include "App/Overlays/GroupHeader.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Keeps no text of its own: it reads the owner's private fields at each paint and tooltip event.
// Whoever changes those fields must therefore call update() on it, as setGroup does.
class GroupHeader::Line : public QWidget {
public:
    explicit Line(GroupHeader& owner) : QWidget(&owner), owner_(owner) {
        // Measured from the semibold name font and rounded up, so a fraction of a point is not cut
        // off.
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(Fonts::system(13.5, QFont::DemiBold)).height())));
    }

protected:
    static QFont nameFont() { return Fonts::system(13.5, QFont::DemiBold); }
    static QFont remarkFont() { return Fonts::system(13.5); }
    static QFont countFont() { return Fonts::system(11.5); }
    // The 9-point dot plus an 8-point gap: 17, the same indent the title and hint get in the
    // constructor.
    static constexpr double nameLeft = 9 + 8;

    // The two leading spaces belong to the remark, so its measured width already includes the gap
    // after the name.
    QString remark() const {
        return owner_.viewing_.isEmpty() ? QString() : QStringLiteral("  (") + owner_.viewing_ + QStringLiteral(")");
    }
    // Shared by painting and the tooltip test, so both judge by the same numbers. Here room is the
    // space for name and remark together.
    struct Widths {
        double count, room, name;
    };
    // The count at the trailing end; the name takes what it needs of the rest before the remark.
    Widths widths() const {
        Widths w{};
        w.count = Painting::textWidth(countFont(), owner_.count_);
        w.room = width() - nameLeft - 8 - w.count;
        const double remarkWidth = Painting::textWidth(remarkFont(), remark());
        // Width 300 and count 40 leave a room of 235. A remark of 60 then caps the name at 175: a
        // name of 200 is cut, one of 100 keeps its 100. On a very narrow line the inner max keeps
        // the cap from going negative.
        w.name = std::min(Painting::textWidth(nameFont(), owner_.name_), std::max(0.0, w.room - remarkWidth));
        return w;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath dot;
        // Positions are worked out from the left and passed through Mirror::rect, which places
        // them for the reading direction.
        dot.addEllipse(Mirror::rect(*this, QRectF(0, (height() - 9) / 2.0, 9, 9)));
        painter.fillPath(dot, owner_.dot_);
        const Widths w = widths();
        const auto place = [this](const QRectF& r) { return Mirror::rect(*this, r); };
        const Qt::Alignment leading = Qt::AlignVCenter | Mirror::leading(*this);
        // The extra point is slack for a name that just fits. The tooltip test adds the same
        // point, so change both together.
        Painting::oneLine(painter, place(QRectF(nameLeft, 0, w.name + 1, height())), owner_.name_, nameFont(),
                          Zavren::ink, leading);
        // The remark starts where the name's width ends and takes the rest of the room. It is cut
        // itself only when the room is too small for it, with the name already at zero.
        if (!remark().isEmpty())
            Painting::oneLine(painter, place(QRectF(nameLeft + w.name, 0, std::max(0.0, w.room - w.name), height())),
                              remark(), remarkFont(), Zavren::muted, leading);
        Painting::oneLine(painter, place(QRectF(width() - w.count, 0, w.count, height())), owner_.count_, countFont(),
                          Zavren::muted, leading);
    }

    bool event(QEvent* event) override {
        // The whole line when the name or the remark is cut.
        const auto cut = [this] {
            const Widths w = widths();
            return Painting::cut(nameFont(), owner_.name_, w.name + 1) ||
                Painting::cut(remarkFont(), remark(), std::max(0.0, w.room - w.name));
        };
        if (PlainText::tipWhenCut(event, *this, owner_.name_ + remark(), cut)) return true;
        return QWidget::event(event);
    }

private:
    GroupHeader& owner_;
};

GroupHeader::GroupHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 6);
    column->setSpacing(1);
    // Line only stores the reference here, so passing a header still under construction does no
    // harm.
    line_ = new Line(*this);
    column->addWidget(line_);
    title_ = TextStyles::label(12, QFont::Normal, Zavren::muted, this);
    title_->setWordWrap(true);
    title_->setObjectName("stateTitle");
    hint_ = TextStyles::muted(QString(), this, 12);
    hint_->setWordWrap(true);
    hint_->setObjectName("stateHint");
    // 17 points in on the leading side, under the name; a layout mirrors them in Arabic.
    for (QLabel* label : {title_, hint_}) {
        auto* indented = new QHBoxLayout;
        indented->setContentsMargins(0, 0, 0, 0);
        indented->setSpacing(0);
        indented->addSpacing(17);
        indented->addWidget(label, 1);
        column->addLayout(indented);
    }
}

// Being on show has two effects: it adds the remark to the name and it suppresses the hint.
void GroupHeader::setGroup(const JobGroup& g, bool viewed) {
    const HeroKind kind = g.state.kind;
    const StateLooks::Group look = StateLooks::group(kind);
    const bool hand = look.hand;
    dot_ = look.dot;
    name_ = QString::fromStdString(g.printer.queueName);
    viewing_ = viewed ? L10n::t("jobs.viewing") : QString();
    count_ = g.jobs.size() == 1 ? L10n::t("jobs.count.one")
                                : L10n::t("jobs.count.n", {QString::number(static_cast<qlonglong>(g.jobs.size()))});
    setAccessibleName(name_);
    // For a ready printer the title is hidden but its text is still set, so title() does not keep
    // the previous group's words.
    title_->setVisible(kind != HeroKind::ready);
    title_->setText(L10n::cut(L10n::t(g.state.titleKey)));
    title_->setFont(Fonts::system(12, hand ? QFont::DemiBold : QFont::Normal));
    TextStyles::setColor(*title_, look.title);
    std::optional<QString> hint;
    // tryT can also come back empty; the hint label is then hidden, like one with no key.
    if (hand && !viewed && g.state.hintKey) hint = L10n::tryT(*g.state.hintKey);
    hint_->setVisible(hint.has_value());
    hint_->setText(hint.value_or(QString()));
    // The labels repaint themselves when their text changes; the painted line has to be told.
    line_->update();
}

// Nothing to draw here: the line and the labels are child widgets that paint themselves.
void GroupHeader::paintEvent(QPaintEvent*) {}

} // namespace orlix
