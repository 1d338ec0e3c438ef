// The upper-cased heading of the printer tab's lists (the picker, the replace list), padded 10 points
// left and right and 6 top and bottom.
#pragma once

#include <QLabel>

namespace orlix {

QLabel* panelHeading(QWidget* parent);
void setPanelHeading(QLabel& heading, const QString& text);

}  // namespace orlix
