// The short minutes text of a duration, as a resolved notice shows after how long it was resolved:
// "{0} min" up to 59 minutes, "{0} h {1} min" from an hour on, in the current language.
#pragma once

#include <optional>

#include <QString>

namespace orlix {

// None for a duration under one minute, and for NaN or an infinity.
std::optional<QString> after(double seconds);

} // namespace orlix
