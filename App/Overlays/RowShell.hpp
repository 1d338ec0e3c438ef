// The frame of a job row: its items in one row, centred vertically, padded 12 points left and right and
// 9 above and below, at least 50 high, on a box of radius 10 (tinted when the job is on its way, white
// when it ended) with a 1-point outline, and 6 points free below it.
#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace orlix {

class RowShell : public QWidget {
    Q_OBJECT

public:
    RowShell(bool mine, std::optional<QColor> line, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }
    // The box, without the free space below it.
    QRect box() const;
    QColor fill() const;
    QColor outline() const;

    static constexpr int below = 6;
    static constexpr int minHeight = 50;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mine_;                  // a job on its way: tinted
    std::optional<QColor> line_; // the outline, when not the standard one
    QHBoxLayout* row_;
};

} // namespace orlix
