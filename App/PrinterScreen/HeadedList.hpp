// What the printer tab's popover lists share: a column padded 6 points with rows 2 apart, headed by a
// panel title padded 10 points left and right and 6 above and below; its rows are laid out again in
// the order of each refresh, so a row keeps its hover while what it shows changes under it.
#pragma once

#include <map>
#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace orlix {

class ListRow;
class PanelTitle;

class HeadedList : public QWidget {
    Q_OBJECT

public:
    HeadedList(int minWidth, QWidget* parent = nullptr);

    PanelTitle* heading() const { return heading_; }
    // The rows in the order shown.
    std::vector<ListRow*> rows() const;

protected:
    // Shows `order` under the heading, in that order.
    void lay(const std::vector<ListRow*>& order);

    // The rows of `before` whose key `after` lacks go.
    template <typename Key>
    static void dropGone(const std::map<Key, ListRow*>& before, const std::map<Key, ListRow*>& after) {
        for (const auto& [key, row] : before)
            if (!after.count(key)) drop(*row);
    }

private:
    static void drop(ListRow& row);

    PanelTitle* heading_;
    QVBoxLayout* column_;
};

} // namespace orlix
