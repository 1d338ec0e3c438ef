/*
 * Tracks whether the driver or the user owns the status window and counts down to its return to
 * the tray. Job events and user actions set the flags and cancel a running countdown; the periodic
 * tick starts it, extends it and ends it. Times come in from the caller, so progress depends on
 * tick being called regularly.
 */
#include "OrlixCore/Service/StatusWindowPolicy.hpp"

#include <cmath>

namespace orlix {

WindowAction StatusWindowPolicy::jobStarted(WindowPlace place) {
    deadline_.reset();
    if (place == WindowPlace::shown) {
        return WindowAction::none; // a window already on screen keeps its owner
    }
    driverOwned_ = true;
    return WindowAction::showPassive;
}

WindowAction StatusWindowPolicy::needsPerson(WindowPlace place, bool failed) {
    deadline_.reset();
    if (failed) {
        failurePinned_ = true;
    }
    if (place != WindowPlace::shown) {
        driverOwned_ = true;
    }
    return WindowAction::showActive;
}

// Leaves a failure pin in place; only the ownership ends, which already stops tick from hiding the
// window.
void StatusWindowPolicy::userTouched() {
    driverOwned_ = false;
    deadline_.reset();
}

void StatusWindowPolicy::userHid() {
    driverOwned_ = false;
    failurePinned_ = false;
    deadline_.reset();
}

WindowAction StatusWindowPolicy::tick(TimePoint now, WindowPlace place, bool jobsActive, bool onStatusTab,
                                      bool mouseOver) {
    if (place == WindowPlace::shown) {
        if (driverOwned_ && onStatusTab && !jobsActive && !failurePinned_) {
            // The first idle tick only sets the deadline: at second 10 it becomes 12, a tick at 11
            // waits, one at 12 hides.
            if (mouseOver || !deadline_) {
                // While the pointer stays over the window the deadline keeps moving.
                deadline_ = now + hideAfter;
                return WindowAction::none;
            }
            if (now < *deadline_) {
                return WindowAction::none;
            }
            driverOwned_ = false;
            deadline_.reset();
            return WindowAction::returnToTray;
        }
        deadline_.reset();
        return WindowAction::none;
    }
    // An owned window found off screen loses its ownership, so a requested show must be carried
    // out before the next tick.
    if (driverOwned_) {
        driverOwned_ = false;
        failurePinned_ = false;
        deadline_.reset();
    }
    return WindowAction::none;
}

std::optional<long> StatusWindowPolicy::secondsLeft(TimePoint now) const {
    if (!deadline_) {
        return std::nullopt;
    }
    const double left = std::chrono::duration<double>(*deadline_ - now).count();
    if (left <= 0) {
        return 0L;
    }
    // Rounded up, so 1.2 seconds left reads 2 and 0 appears only once the deadline is reached.
    return static_cast<long>(std::ceil(left));
}

} // namespace orlix
