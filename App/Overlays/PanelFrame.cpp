// Title on top, rows in a scroll area below it.
#include "App/Overlays/PanelFrame.hpp"

#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// A white rounded box with an optional title above a scrolling column of rows. Rows are added at
// the end or cleared together, and fit then sets a fixed size from the title and rows present, so
// it has to be called again after either changes. Rows beyond the maximum height are reached by
// scrolling.
PanelFrame::PanelFrame(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    title_ = new QLabel(this);
    title_->setFont(Fonts::system(12, QFont::DemiBold));
    TextStyles::setColor(*title_, Zavren::factLabel);
    column->addWidget(title_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget(scroll_);
    body_->setAutoFillBackground(true);
    QPalette white = body_->palette();
    white.setColor(QPalette::Window, Qt::white);
    body_->setPalette(white);
    rows_ = new QVBoxLayout(body_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    // This stretch stays the last item and keeps few rows at the top; addRow inserts before it and
    // clearRows stops at it.
    rows_->addStretch(1);
    scroll_->setWidget(body_);
    column->addWidget(scroll_, 1);
}

void PanelFrame::setTitle(const QString& title) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

void PanelFrame::clearRows() {
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Hidden at once because the deletion waits for the event loop; deleting the layout
            // item does not delete its widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void PanelFrame::addRow(QWidget* row) {
    row->setParent(body_);
    rows_->insertWidget(rows_->count() - 1, row);
}

void PanelFrame::fit(int width, int maxHeight) {
    const QMargins m = layout()->contentsMargins();
    // A width of zero or less becomes 260, which leaves 260 - 16 - 16 - 2 = 226 for the rows.
    const int w = width > 0 ? width : 260;
    // Each row at the width it will have (a wrapping row grows in height as it narrows).
    const int inner = w - m.left() - m.right() - 2;
    int rowsHeight = 0;
    int shown = 0;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        // The stretch has no widget.
        if (!row) continue;
        rowsHeight += row->hasHeightForWidth() ? row->heightForWidth(inner) : row->sizeHint().height();
        ++shown;
    }
    rowsHeight += std::max(0, shown - 1) * rows_->spacing();
    const int titleHeight = title_->isVisibleTo(this) ? title_->sizeHint().height() + layout()->spacing() : 0;
    // Without rows 20 points are still kept: with no title either, 14 + 0 + 20 + 14 + 2 = 50.
    const int h = m.top() + titleHeight + std::max(rowsHeight, 20) + m.bottom() + 2;
    setFixedSize(w, std::min(h, maxHeight));
}

void PanelFrame::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PanelFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect()), 14, Qt::white, Zavren::cardLine, 1.2);
}

} // namespace orlix
