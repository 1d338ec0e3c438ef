// Log messages carry texts from outside (job titles and ids from the spool
// wire, serial numbers, error texts of other programs). One line of the log
// must stay one line whatever they hold, so control characters are written
// as escapes and can never start a line of their own or hide in one, nor turn
// the text after them around where the log is shown.
#pragma once

#include <string>
#include <string_view>

namespace orlix::LogText {

// The message with every control character escaped: line feed, carriage
// return and tab as "\n", "\r", "\t"; the other C0 controls and DEL as
// "\xHH"; the C1 controls, the line and paragraph separators U+2028 and
// U+2029 and the bidirectional controls (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069) as "\uHHHH". Everything else, bytes of broken
// UTF-8 included, stays.
std::string escaped(std::string_view message);

} // namespace orlix::LogText
