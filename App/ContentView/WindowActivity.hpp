// The window's control-active state: key (it takes keyboard input), active (the application is in
// front but another of its windows takes the keys) or inactive (another application is in front).
// Read from the platform, behind a seam that tests set.
#pragma once

#include <optional>

class QWidget;

namespace orlix {

enum class ControlActive { key, active, inactive };

namespace WindowActivity {

// The state of the window that holds `widget`.
ControlActive of(const QWidget& widget);

// Tests: answer this instead of the platform; none goes back to the platform.
void setOverride(std::optional<ControlActive> state);

} // namespace WindowActivity

} // namespace orlix
