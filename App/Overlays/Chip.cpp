/*
 * Builds a pill from the class's fixed measures, at a size layouts neither stretch nor squeeze.
 */
#include "App/Overlays/Chip.hpp"

namespace orlix {

Chip::Chip(const QString& text, const QColor& color, QWidget* parent)
    : Pill(text, color, {.points = points, .padX = padX, .padY = padY, .gap = gap}, parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace orlix
