// What a view does to a table text before it shows it: fill its placeholders and, in a one-line
// place, keep only the part before the first " – ". Plain functions over UTF-8, without Qt.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::Texts {

// Replaces "{0}", "{1}" and "{2}" by values[0], values[1] and values[2] in one pass from left to
// right. Inserted text is never looked at again, so a value that itself holds "{1}" stays as it is;
// a placeholder with no value stays as written.
std::string fill(std::string_view text, const std::vector<std::string>& values);
inline std::string fill(std::string_view text, std::initializer_list<std::string> values) {
    return fill(text, std::vector<std::string>(values));
}

// The separator of a long text's short head: blank, en dash, blank.
inline constexpr std::string_view dash = " \u2013 ";

// The separator of the parts of one line ("Desk  ·  12:01"): two blanks, a middle dot, two blanks.
inline constexpr std::string_view separator = "  \u00B7  ";

// What a value that is not there shows: an en dash alone.
inline constexpr std::string_view none = "\u2013";

// The part before the first " – ", the whole text when there is none.
std::string_view cut(std::string_view text);

} // namespace orlix::Texts
