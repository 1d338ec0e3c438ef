// The install card of the printer tab: with no printer yet it offers to install the driver's CUPS
// queue; when CUPS has lost the selected printer's queue it offers to repair the queues. A faded
// printer glyph, a title, an explanation and one primary button, centred in at least 360 points.
#pragma once

#include <functional>

#include "App/Theme/CardSurface.hpp"

class QLabel;

namespace orlix {

class FilledIcon;
class ZavrenButton;

class InstallCard : public CardSurface {
    Q_OBJECT

public:
    InstallCard(std::function<void()> action, QWidget* parent = nullptr);

    void show(const QString& title, const QString& sub, const QString& button, bool enabled);

    QLabel* title() const { return title_; }
    QLabel* sub() const { return sub_; }
    ZavrenButton* button() const { return button_; }

    static constexpr int minHeight = 360;

private:
    QLabel* title_;
    QLabel* sub_;
    ZavrenButton* button_;
};

} // namespace orlix
