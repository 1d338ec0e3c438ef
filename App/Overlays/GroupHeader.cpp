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

#include "App/Chrome/Leading.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

class GroupHeader::Line : public QWidget {
public:
    explicit Line(GroupHeader& owner) : QWidget(&owner), owner_(owner) {
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(Fonts::system(13.5, QFont::DemiBold)).height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QFont nameFont = Fonts::system(13.5, QFont::DemiBold);
        const QFont remarkFont = Fonts::system(13.5);
        const QFont countFont = Fonts::system(11.5);
        QPainterPath dot;
        dot.addEllipse(fromLeading(*this, QRectF(0, (height() - 9) / 2.0, 9, 9)));
        painter.fillPath(dot, owner_.dot_);
        const double countWidth = Painting::textWidth(countFont, owner_.count_);
        const double nameLeft = 9 + 8;
        const double room = width() - nameLeft - 8 - countWidth;
        const QString remark =
            owner_.viewing_.isEmpty() ? QString() : QStringLiteral("  (") + owner_.viewing_ + QStringLiteral(")");
        const double remarkWidth = Painting::textWidth(remarkFont, remark);
        const double nameWidth =
            std::min(Painting::textWidth(nameFont, owner_.name_), std::max(0.0, room - remarkWidth));
        const auto place = [this](const QRectF& r) { return fromLeading(*this, r); };
        Painting::oneLine(painter, place(QRectF(nameLeft, 0, nameWidth + 1, height())), owner_.name_, nameFont,
                          Zavren::ink, Qt::AlignVCenter | leadingOf(*this));
        if (!remark.isEmpty())
            Painting::oneLine(painter,
                              place(QRectF(nameLeft + nameWidth, 0, std::max(0.0, room - nameWidth), height())), remark,
                              remarkFont, Zavren::muted, Qt::AlignVCenter | leadingOf(*this));
        Painting::oneLine(painter, place(QRectF(width() - countWidth, 0, countWidth, height())), owner_.count_,
                          countFont, Zavren::muted, Qt::AlignVCenter | leadingOf(*this));
    }

private:
    GroupHeader& owner_;
};

GroupHeader::GroupHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 6);
    column->setSpacing(1);
    line_ = new Line(*this);
    column->addWidget(line_);
    title_ = new QLabel(this);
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

void GroupHeader::setGroup(const JobGroup& g, bool viewed) {
    const HeroKind kind = g.state.kind;
    const bool hand = kind == HeroKind::attention || kind == HeroKind::error;
    dot_ = hand ? Zavren::busy : kind == HeroKind::offline ? Zavren::gray : Zavren::good;
    name_ = QString::fromStdString(g.printer.queueName);
    viewing_ = viewed ? L10n::t("jobs.viewing") : QString();
    count_ = g.jobs.size() == 1 ? L10n::t("jobs.count.one")
                                : L10n::t("jobs.count.n", {QString::number(static_cast<qlonglong>(g.jobs.size()))});
    setAccessibleName(name_);
    title_->setVisible(kind != HeroKind::ready);
    title_->setText(L10n::cut(L10n::t(g.state.titleKey)));
    title_->setFont(Fonts::system(12, hand ? QFont::DemiBold : QFont::Normal));
    TextStyles::setColor(*title_, hand ? Zavren::amberText : Zavren::muted);
    std::optional<QString> hint;
    if (hand && !viewed && g.state.hintKey) hint = L10n::tryT(*g.state.hintKey);
    hint_->setVisible(hint.has_value());
    hint_->setText(hint.value_or(QString()));
    line_->update();
}

void GroupHeader::paintEvent(QPaintEvent*) {}

} // namespace orlix
