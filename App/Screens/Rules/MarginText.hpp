// The print card's numbers as text: the borderless margin as the person types it (a decimal comma
// or point, read the same in every language), as the field shows it, and as the log line writes it;
// the darkness as its value text shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlix::MarginText {

inline constexpr double smallest = 0.0;
inline constexpr double largest = 20.0;

// The margin typed in the field, in millimetres, or none when the text is not wholly one number of
// 0 to 20. Every "," counts as "."; the number is read as the C library reads one in the C locale,
// whatever the process's locale; a blank before or after it, an empty text or NaN is refused.
std::optional<double> read(std::string_view typed);

// The field's text of a stored margin: at most six significant digits, no trailing zeros (5 → "5",
// 2.5 → "2.5"), as "%g" writes it in the C locale.
std::string field(double millimetres);

// The log's text of a margin: the shortest decimal text that reads back as the same number, with
// ".0" on whole numbers (5 → "5.0", 2.5 → "2.5").
std::string logged(double millimetres);

// The darkness value text: "+3" above 0, else the whole number alone ("0", "-2").
std::string darkness(int value);

} // namespace orlix::MarginText
