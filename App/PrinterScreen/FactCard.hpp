// A titled card of label and value rows, the facts of one printer: a 16-point filled icon and the
// title, then one row per fact at least 70 points high, the label at the leading edge in the row grey
// and the value at the trailing edge in its colour (the fact-value colour when it has none), each cut
// to one line, the value's whole text as its tooltip, a hairline under every row but the last.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Theme/CardSurface.hpp"

#include <QColor>

class QLabel;
class QVBoxLayout;

namespace orlix {

class FilledIcon;

class FactCard : public CardSurface {
    Q_OBJECT

public:
    struct Row {
        QString label;
        QString value;
        std::optional<QColor> color; // none: the fact-value colour
    };

    FactCard(std::string icon, const QString& title, const std::vector<Row>& rows, QWidget* parent = nullptr);

    // Shows these rows under this title (rows are kept by position and updated in place).
    void show(const QString& title, const std::vector<Row>& rows);
    const std::vector<Row>& rows() const { return rows_; }
    // The row widgets, in order.
    QWidget* rowWidget(std::size_t i) const;

    static constexpr int rowHeight = 70;

private:
    QLabel* title_;
    QVBoxLayout* column_;
    std::vector<Row> rows_;
    std::vector<QWidget*> rowWidgets_;
};

} // namespace orlix
