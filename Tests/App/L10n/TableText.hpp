// Small helpers the table tests share: the nine codes, placeholders and scripts of a text.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::test {

inline constexpr std::array<std::string_view, 9> codes{"en", "vi", "zh", "my", "hi", "ar", "th", "lo", "km"};

// "{0}", "{1}", "{2}" as they occur in a text.
std::multiset<std::string> placeholders(std::string_view text);

// Every brace of a text that is not part of "{0}", "{1}" or "{2}".
bool hasStrayBrace(std::string_view text);

// The code points of UTF-8 text; an empty list when the text is not valid UTF-8.
std::vector<char32_t> codePoints(std::string_view text);

// The part a one-line place shows: up to the first " – " (blank, en dash, blank).
std::string_view shortForm(std::string_view text);

} // namespace orlix::test
