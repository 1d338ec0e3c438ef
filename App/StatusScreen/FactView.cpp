// Labels upper-cased by the current language's rules at each show.
#include "App/StatusScreen/FactView.hpp"

#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

FactView::FactView(bool right, QWidget* parent) : QWidget(parent) {
    const Qt::Alignment edge = right ? Qt::AlignTrailing : Qt::AlignLeading;
    label_ = new LineText(Fonts::system(10, QFont::DemiBold), Zavren::factLabel,
                          {.alignment = edge, .tip = LineText::Tip::never}, this);
    value_ = new LineText(Fonts::system(12.5, QFont::DemiBold), Zavren::factValue,
                          {.alignment = edge, .tip = LineText::Tip::always}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 9);
    column->setSpacing(1);
    column->addWidget(label_);
    column->addWidget(value_);
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FactView::setFact(const Fact& fact) {
    label_->setText(L10n::upper(QString::fromStdString(fact.label)));
    value_->setText(QString::fromStdString(fact.value));
    value_->setColor(StateLooks::fact(fact.tone).value_or(Zavren::factValue));
}

FactColumn::FactColumn(bool right, QWidget* parent) : QWidget(parent), right_(right) {
    column_ = new QVBoxLayout(this);
    // 10 points free at the card's edge: on the leading side of the left facts, the trailing side of
    // the right ones.
    Mirror::margins(*column_, right ? 0 : 10, 6, right ? 10 : 0, 0);
    column_->setSpacing(0);
    // The facts stand in the middle of the picture row's height, a stretch above and below them.
    column_->addStretch(1);
    column_->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

FactView* FactColumn::viewOf(const QString& label) const {
    const auto it = views_.find(label.toStdString());
    return it == views_.end() ? nullptr : it->second;
}

void FactColumn::setFacts(const std::vector<Fact>& facts) {
    std::map<std::string, FactView*> kept;
    for (const auto& fact : facts) {
        const auto found = views_.find(fact.label);
        FactView* view = found == views_.end() ? new FactView(right_, this) : found->second;
        view->setFact(fact);
        kept[fact.label] = view;
    }
    for (auto& [label, view] : views_) {
        if (!kept.count(label)) {
            column_->removeWidget(view);
            view->hide();
            view->deleteLater();
        }
    }
    views_ = std::move(kept);
    // Lay the views out in the facts' order, each at its edge, between the two stretches.
    for (const auto& fact : facts) column_->removeWidget(views_[fact.label]);
    int at = 1;
    for (const auto& fact : facts) {
        column_->insertWidget(at++, views_[fact.label], 0, right_ ? Qt::AlignTrailing : Qt::AlignLeading);
        views_[fact.label]->show();
    }
}

} // namespace orlix
