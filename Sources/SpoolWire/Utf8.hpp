// Text that crosses the spool wire must be valid UTF-8: command-line
// arguments and answer lines arrive as raw bytes, and a stray byte must
// never cost a job or produce a header the reader refuses.
#pragma once

#include <string>
#include <string_view>

namespace orlix::Utf8 {

// The bytes with every ill-formed sequence replaced by U+FFFD, one
// replacement per maximal ill-formed subpart (the Unicode recommendation).
std::string repaired(std::string_view bytes);

} // namespace orlix::Utf8
