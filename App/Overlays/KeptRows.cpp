/*
 * Builds a scrolling column and lets its callers insert, move and drop single rows, so a refresh
 * touches only what changed.
 */
#include "App/Overlays/KeptRows.hpp"

namespace orlix::KeptRows {

QScrollArea* scrollList(const QString& name, int spacing, QVBoxLayout*& rows) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    // Takes up the spare height, keeping a short list at the top; rows are inserted before it.
    rows->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

void place(QVBoxLayout& rows, QWidget& row, int index) {
    if (rows.indexOf(&row) != index) {
        rows.removeWidget(&row);
        rows.insertWidget(index, &row);
    }
    row.show();
}

void remove(QVBoxLayout& rows, QWidget& row) {
    rows.removeWidget(&row);
    row.hide();
    // Deferred so that a row may be removed while one of its own signals is still being handled.
    row.deleteLater();
}

} // namespace orlix::KeptRows
