/*
 * Builds the white scroll area and nests the layouts inside it. fill() makes a bare column, hands
 * it to make(), which gives it to the area, and then lays a padded row with one vertical stack
 * into it. Callers add their content to that stack, not to the column.
 */
#include "App/Screens/ScreenScroll.hpp"

#include <QHBoxLayout>
#include <QPalette>

namespace orlix::ScreenScroll {

QScrollArea* make(QWidget* column, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette white = area->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    area->setPalette(white);
    area->setAutoFillBackground(true);
    column->setAutoFillBackground(true);
    column->setPalette(white);
    area->setWidget(column);
    return area;
}

Filled fill(QWidget& screen, int top, int leading, int bottom, int trailing) {
    auto* outer = new QVBoxLayout(&screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    QScrollArea* area = make(column, &screen);
    outer->addWidget(area);
    auto* sides = new QHBoxLayout(column);
    sides->setContentsMargins(0, top, 0, bottom);
    sides->setSpacing(0);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(0);
    sides->addSpacing(leading);
    // The stretch gives the stack all the width the two spacings leave: 370 of 400 with 15 on each
    // side.
    sides->addLayout(stack, 1);
    sides->addSpacing(trailing);
    return {area, column, stack};
}

} // namespace orlix::ScreenScroll
