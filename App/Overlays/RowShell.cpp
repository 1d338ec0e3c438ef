// The free space below is part of the widget, outside the painted box.
#include "App/Overlays/RowShell.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Paints a rounded box behind a row of items, with a free strip beneath. The strip is added to the
// bottom margin (9 + 6 = 15) and to the least height (50 + 6 = 56), and box() takes it off again,
// so items centre on the box.
RowShell::RowShell(bool mine, std::optional<QColor> line, QWidget* parent)
    : QWidget(parent), mine_(mine), line_(std::move(line)) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(12, 9, 12, 9 + below);
    row_->setSpacing(0);
    setMinimumHeight(minHeight + below);
}

QRect RowShell::box() const { return rect().adjusted(0, 0, 0, -below); }

QColor RowShell::fill() const { return mine_ ? Zavren::tint : QColor(Qt::white); }

QColor RowShell::outline() const {
    if (line_) return *line_;
    return mine_ ? Zavren::rowLine : Zavren::line;
}

void RowShell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(box()), 10, fill(), outline(), 1);
}

} // namespace orlix
