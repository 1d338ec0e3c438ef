#include "App/Screens/ScreenScroll.hpp"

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

} // namespace orlix::ScreenScroll
