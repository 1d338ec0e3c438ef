// The box covers everything but the 10 points below it.
#include "App/Theme/Card.hpp"

#include <QVBoxLayout>

namespace orlix {

Card::Card(QWidget* parent) : CardSurface({.below = below}, parent) {
    column_ = new QVBoxLayout(this);
    column_->setSpacing(0);
    column_->setContentsMargins(16, 12, 16, 12 + below);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void Card::add(QWidget* child) { column_->addWidget(child, 0, Qt::AlignLeading | Qt::AlignTop); }

} // namespace orlix
