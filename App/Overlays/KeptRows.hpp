// The scrolling lists of the floating panels keep their rows by key and update them in place, so hover
// and scroll survive a refresh: these are the steps they share.
#pragma once

#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace orlix::KeptRows {

// A frameless list that scrolls up and down only, its viewport clear, over a body whose column of rows
// (no margins, `spacing` apart, a stretch below them) is answered in `rows`.
QScrollArea* scrollList(const QString& name, int spacing, QVBoxLayout*& rows);

// Puts `row` at `index` of the column (moving it there from where it stands) and shows it.
void place(QVBoxLayout& rows, QWidget& row, int index);

// Takes `row` out of the column, hides it and deletes it once control returns to the event loop.
void remove(QVBoxLayout& rows, QWidget& row);

// Removes every row of `byKey` (key to guarded row) that is still there.
template <typename Map>
void removeAll(QVBoxLayout& rows, const Map& byKey) {
    for (const auto& [key, row] : byKey)
        if (row) remove(rows, *row);
}

} // namespace orlix::KeptRows
