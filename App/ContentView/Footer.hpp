// The line under the screen while the window counts down to hiding itself: "Hides in n s" in 12-point
// dark accent, centred on the tab-strip grey with 5 points above and below. Hidden without a count,
// so the screen above takes its height.
#pragma once

#include <optional>

#include <QLabel>

namespace orlix {

class Footer : public QLabel {
    Q_OBJECT

public:
    explicit Footer(QWidget* parent = nullptr);

    void show(std::optional<long> secondsLeft);
};

} // namespace orlix
