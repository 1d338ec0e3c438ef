// Our own path texts for the small symbols the window draws (a check mark and the like), each in the
// 24-point design box and drawn with the path-icon code, a symbol at font size f filling an f × f box.
#pragma once

namespace orlix::Symbols {

inline constexpr const char* checkMark = "M 4.5,12.5 L 9.5,17.5 L 19.5,6.5";

} // namespace orlix::Symbols
