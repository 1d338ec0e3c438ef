// Announce-on-change setters of the shared window state.
#include "App/Shell/Shell.hpp"

namespace orlix {

// Each setter stores the value before it emits, so a slot reading the getter sees the new state;
// an equal value returns silently and ends loops.
void Shell::setTab(int value) {
    if (value == tab_) return;
    tab_ = value;
    emit tabChanged(value);
}

void Shell::setAutoHide(std::optional<long> seconds) {
    if (seconds == autoHide_) return;
    autoHide_ = seconds;
    emit autoHideChanged();
}

void Shell::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    emit visibleChanged(visible);
}

} // namespace orlix
