// The system's paper size, as libpaper keeps it in /etc/papersize: a new queue takes it as its
// default paper, the one a document with no size of its own (a text file) is laid out on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlix::SystemPaper {

// Where the system keeps its paper size.
inline constexpr const char* file = "/etc/papersize";

// The paper name in a papersize file's text: its first word outside comments ('#' to the end of
// a line), as libpaper reads it; none when there is none.
std::optional<std::string> nameIn(std::string_view text);

// The PPD page size of the printer's paper that a libpaper name stands for ("a4" gives "A4",
// "letter" "Letter"); none for a paper the printer does not take (ISO "b5" is not the printer's JIS B5).
std::optional<std::string> pageSizeFor(std::string_view name);

// The PPD page size for the paper named in the file at `path`; none when the file cannot be read
// or names no paper the printer takes.
std::optional<std::string> pageSize(const std::string& path = file);

} // namespace orlix::SystemPaper
