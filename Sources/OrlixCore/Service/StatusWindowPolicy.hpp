// Decides when the status window shows itself for printing and when it goes back to the tray by itself.
// Holds no window: the application tells it where the window is and carries out the answer. Main thread only.
#pragma once

#include <chrono>
#include <optional>

namespace orlix {

enum class WindowPlace { hidden, minimized, shown };

enum class WindowAction { none, showPassive, showActive, returnToTray };

class StatusWindowPolicy {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // A window the driver opened goes back this long after printing is over.
    static constexpr std::chrono::seconds hideAfter{2};

    // A job began to render or send and the settings ask for the window on printing.
    WindowAction jobStarted(WindowPlace place);
    // A job failed, or waits for a person to act.
    WindowAction needsPerson(WindowPlace place, bool failed);
    // The user opened or used the window.
    void userTouched();
    // The user closed or minimised the window.
    void userHid();
    // The periodic check.
    WindowAction tick(TimePoint now, WindowPlace place, bool jobsActive, bool onStatusTab, bool mouseOver);
    // Whole seconds left before the window returns to the tray, for the footer countdown.
    std::optional<long> secondsLeft(TimePoint now) const;

    std::optional<TimePoint> deadline() const { return deadline_; }
    bool driverOwned() const { return driverOwned_; }
    bool failurePinned() const { return failurePinned_; }

private:
    std::optional<TimePoint> deadline_; // when the window is to go back to the tray; none when no return is pending
    bool driverOwned_ = false;          // the driver opened the window and nobody has touched it since
    bool failurePinned_ = false;        // a failure was shown: the window stays until the user hides it
};

} // namespace orlix
