// What a printer name typed in the rename sheet may be. The name every print dialog shows is taken
// in canonical composition with blanks trimmed at both ends, counted in user-perceived characters
// (extended grapheme clusters), and checked against the characters CUPS and the set-up helper take
// and against the other printers' names with letter case ignored. Plain C++ over ICU, UTF-8 in and out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::RenameRules {

inline constexpr std::size_t maxLength = 40;

// The name to save: NFC, with the blanks (space separators and the horizontal tab, not line breaks)
// trimmed from both ends. Text that is not UTF-8 is read with its bad bytes replaced.
std::string wanted(std::string_view name);

// The number of user-perceived characters.
std::size_t length(std::string_view text);

enum class Problem {
    none,
    empty,   // nothing left after trimming
    tooLong, // more than maxLength characters
    chars,   // a backslash, a comma, a line break or any other control character
    taken,   // another printer has this name, letter case ignored
};

// The first problem of `wanted` (as wanted() gives it), the other printers' names being `others`.
Problem problem(std::string_view wanted, const std::vector<std::string>& others);

// Whether two names are equal when letter case is ignored (full case folding, both in NFC).
bool sameIgnoringCase(std::string_view a, std::string_view b);

} // namespace orlix::RenameRules
