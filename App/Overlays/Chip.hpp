// A small coloured state label of the notice rows, not a button: a pill of 10.5-point text padded 7
// points left and right and 1 above and below; 8 points of empty space on its leading side, outside the
// box, set it apart from what stands before it.
#pragma once

#include "App/Theme/Pill.hpp"

namespace orlix {

class Chip : public Pill {
    Q_OBJECT

public:
    Chip(const QString& text, const QColor& color, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double points = 10.5;
    static constexpr int gap = 8;
    static constexpr int padX = 7;
    static constexpr int padY = 1;
};

} // namespace orlix
