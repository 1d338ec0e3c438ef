/*
 * Keeps a column of a heading, the list's rows and a closing stretch, in that order. The layout
 * itself is the record of the row order: lay() rearranges it and rows() reads it back.
 */
#include "App/PrinterScreen/HeadedList.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "App/Overlays/PanelTitle.hpp"
#include "App/PrinterScreen/ListRow.hpp"

namespace orlix {

HeadedList::HeadedList(int minWidth, QWidget* parent) : QWidget(parent) {
    setMinimumWidth(minWidth);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(6, 6, 6, 6);
    column_->setSpacing(2);
    auto* head = new QWidget(this);
    auto* padding = new QHBoxLayout(head);
    padding->setContentsMargins(10, 6, 10, 6);
    heading_ = new PanelTitle(QString(), head);
    padding->addWidget(heading_);
    column_->addWidget(head);
    column_->addStretch(1);
}

std::vector<ListRow*> HeadedList::rows() const {
    std::vector<ListRow*> shown;
    for (int i = 0; i < column_->count(); ++i) {
        // The heading's widget fails the cast and the stretch has no widget, so neither is
        // reported as a row.
        if (auto* row = qobject_cast<ListRow*>(column_->itemAt(i)->widget())) shown.push_back(row);
    }
    return shown;
}

void HeadedList::lay(const std::vector<ListRow*>& order) {
    // All the rows leave first, so that the insert positions count from the heading at 0 and the
    // stretch ends up after the last row. A row is only moved, not made again, and so keeps its
    // state.
    for (ListRow* row : order) column_->removeWidget(row);
    int at = 1;
    for (ListRow* row : order) {
        column_->insertWidget(at++, row);
        row->show();
    }
    adjustSize();
}

void HeadedList::drop(ListRow& row) {
    // The row is hidden at once but deleted from the event loop, so it may be dropped even while
    // its own click is being handled.
    row.hide();
    row.deleteLater();
}

} // namespace orlix
