// Reading lpstat's answers. lpstat runs with LC_ALL=C, so the "Description:" label is English; the
// names and descriptions themselves may hold any UTF-8 (and, when damaged, anything at all).
#include "App/Cups/Cups.hpp"

#include "SpoolWire/Utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orlix::Cups {
namespace {

// One decoded character and the bytes it came from, as offsets with `end` exclusive. An "é" at the
// start of a text has begin 0 and end 2, so cutting at these offsets never splits a character.
struct CodePoint {
    UChar32 c;
    std::size_t begin;
    std::size_t end;
};

// The code points of valid UTF-8 (the text has been repaired before).
std::vector<CodePoint> codePoints(std::string_view s) {
    std::vector<CodePoint> result;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(s.size());
    while (i < length) {
        const int32_t begin = i;
        UChar32 c;
        // U8_NEXT moves `i` past the whole sequence, which is why `begin` is saved first.
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, length, c);
        result.push_back({c, static_cast<std::size_t>(begin), static_cast<std::size_t>(i)});
    }
    return result;
}

// Tab is named separately because Unicode classes it as a control character, not as a space
// separator.
bool isBlank(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isLineBreak(UChar32 c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string trimmed(std::string_view s) {
    const auto points = codePoints(s);
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && isBlank(points[first].c)) ++first;
    while (last > first && isBlank(points[last - 1].c)) --last;
    // Text of blanks alone ends here; without this return, `last - 1` below could wrap around for
    // an empty text.
    if (first == last) return {};
    return std::string(s.substr(points[first].begin, points[last - 1].end - points[first].begin));
}

// Pieces between separators, empty ones dropped, each trimmed (and dropped when nothing is left).
template <typename IsSeparator>
std::vector<std::string> lines(std::string_view text, IsSeparator separator) {
    std::vector<std::string> result;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        if (end > start) {
            auto piece = trimmed(text.substr(start, end - start));
            if (!piece.empty()) result.push_back(std::move(piece));
        }
    };
    // For "a\n\n b" the first break takes "a", the second finds nothing between the breaks, and
    // the call after the loop takes " b", trimmed to "b".
    for (const auto& p : codePoints(text)) {
        if (separator(p.c)) {
            take(p.begin);
            start = p.end;
        }
    }
    take(text.size());
    return result;
}

} // namespace

std::set<std::string> parseQueueList(std::string_view output) {
    const std::string text = Utf8::repaired(output);
    std::set<std::string> names;
    // Splits at line feeds alone, unlike parseDescription. The set sorts the names and merges
    // duplicates.
    for (auto& line : lines(text, [](UChar32 c) { return c == '\n'; })) names.insert(std::move(line));
    return names;
}

std::optional<std::string> parseDescription(std::string_view output) {
    static constexpr std::string_view label = "Description:";
    const std::string text = Utf8::repaired(output);
    for (const auto& line : lines(text, isLineBreak)) {
        // The lines arrive trimmed, so an indented label still matches, but one further along a
        // line does not.
        if (line.compare(0, label.size(), label) != 0) continue;
        auto rest = trimmed(std::string_view(line).substr(label.size()));
        // An empty description ends the search; a later label is not tried.
        if (rest.empty()) return std::nullopt;
        return rest;
    }
    return std::nullopt;
}

// Nothing can be escaped inside single quotes, so an inner quote closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives ''.
std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += "'";
    return quoted;
}

} // namespace orlix::Cups
