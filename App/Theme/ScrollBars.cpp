// A style sheet on the vertical scroll bar alone; the area's other parts keep the toolkit's look.
#include "App/Theme/ScrollBars.hpp"

#include <cmath>

#include <QScrollArea>
#include <QScrollBar>

#include "App/Theme/Zavren.hpp"

namespace orlix::ScrollBars {

// Restyles the area's vertical scroll bar through a style sheet set on that bar, replacing any
// sheet it had; another call with a new radius therefore starts afresh.
void inRoundedBox(QScrollArea& area, double radius) {
    // Rounded up so that a fraction never eats into the clearance: 10.5 gives 11 pixels.
    const int clear = static_cast<int>(std::ceil(radius));
    const QColor handle = Zavren::offLine;
    area.verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: %1px 1px %1px 1px; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px;"
                       " margin: 0px 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none;"
                       " background: transparent; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(clear)
            .arg(handle.name()));
}

} // namespace orlix::ScrollBars
