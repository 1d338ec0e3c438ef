// The floating panels of the window; also the kind of a header button. At most one is open.
#pragma once

namespace orlix {

enum class Panel { none, jobs, bell, lang };

} // namespace orlix
