// A white card: its children stacked under each other without gaps at its leading edge, padded 16
// points left and right and 12 above and below, on a white box of radius 12 with a 1.2-point outline
// in the card-line colour, and 10 points of empty space below the outline.
#pragma once

#include "App/Theme/CardSurface.hpp"

class QVBoxLayout;

namespace orlix {

class Card : public CardSurface {
    Q_OBJECT

public:
    explicit Card(QWidget* parent = nullptr);

    // Adds a child under the ones before it, at the card's leading edge.
    void add(QWidget* child);
    QVBoxLayout* column() const { return column_; }

    static constexpr int below = 10;

private:
    QVBoxLayout* column_;
};

} // namespace orlix
