// The nine built-in text tables. Every text a person reads is looked up here by a dotted key; the
// print service and the stores keep only keys, so a language change redraws everything at once.
// Each table is built once, on first use, from a fixed list written in key order.
#pragma once

#include <span>
#include <string_view>
#include <unordered_map>

namespace orlix::Strings {

struct Entry {
    std::string_view key;
    std::string_view text;
};

// Keys and texts point into the static lists, so a table never owns or copies a text.
using Table = std::unordered_map<std::string_view, std::string_view>;

const Table& en();
const Table& vi();
const Table& zh();
const Table& my();
const Table& hi();
const Table& ar();
const Table& th();
const Table& lo();
const Table& km();

// The fixed list behind the table of a code (one of the nine), in the order it is written; empty for
// any other code. For checks of the lists themselves.
std::span<const Entry> list(std::string_view code);

// Builds a table from its list. A key written twice is a programming error and stops the program.
Table build(std::span<const Entry> entries, std::string_view code);

} // namespace orlix::Strings
