// The box covers everything but the 10 points below it.
#include "App/Theme/Card.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

Card::Card(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setSpacing(0);
    column_->setContentsMargins(16, 12, 16, 12 + below);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void Card::add(QWidget* child) { column_->addWidget(child, 0, Qt::AlignLeading | Qt::AlignTop); }

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(0, 0, width(), height() - below), 12, Qt::white, Zavren::cardLine, 1.2);
}

} // namespace orlix
