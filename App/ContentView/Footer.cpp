// A label with its own background and margins.
#include "App/ContentView/Footer.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// A styled label that starts hidden and is driven wholly by show, which takes the remaining
// seconds at each refresh and has no timer of its own.
Footer::Footer(QWidget* parent) : QLabel(parent) {
    setFont(Fonts::system(12));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 5, 0, 5);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Zavren::tab);
    setPalette(palette);
    TextStyles::setColor(*this, Zavren::deep);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setVisible(false);
}

void Footer::show(std::optional<long> secondsLeft) {
    // Tests for a missing count, not for zero: a count of 0 still shows the line.
    if (!secondsLeft) {
        setVisible(false);
        return;
    }
    setText(L10n::t("window.autohide", {QString::number(*secondsLeft)}));
    setVisible(true);
}

} // namespace orlix
