// Reading a job's CUPS options into the layout of its pages, and the layout's texts.
#include "SpoolWire/Layout.hpp"

#include <algorithm>
#include <cctype>

namespace orlix::SpoolWire {

namespace {

// Bytes go through unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F can be.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The names a paper goes by: its PPD name first, then its PWG and older IPP names.
struct PaperAliases {
    std::string_view name;
    // All three places must be filled. One left out would be an empty view, which matches an empty
    // media name, and paperInList would then take the gap in ",A4" for that paper.
    std::array<std::string_view, 3> aliases;
};
constexpr PaperAliases papers[] = {
    {"A4", {"A4", "iso_a4_210x297mm", "iso-a4"}},
    {"A5", {"A5", "iso_a5_148x210mm", "iso-a5"}},
    // The PPD's B5 is the JIS size (182 x 257 mm), not ISO B5 (176 x 250 mm).
    {"B5", {"B5", "jis_b5_182x257mm", "jis-b5"}},
    {"Letter", {"Letter", "na_letter_8.5x11in", "na-letter"}},
    {"Legal", {"Legal", "na_legal_8.5x14in", "na-legal"}},
};

// The last value given for `name` (CUPS takes option names in any case, a later one replacing an earlier).
std::optional<std::string> option(const std::vector<std::pair<std::string, std::string>>& options,
                                  std::string_view name) {
    // Searching from the back makes the last value win: "media=A4 media=Letter" gives Letter.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (sameText(it->first, name)) return it->second;
    return std::nullopt;
}

// Every other value counts as true, including an empty one and the "true" that cupsOptions stores
// for a bare name.
bool isFalse(std::string_view value) {
    return sameText(value, "false") || sameText(value, "no") || sameText(value, "off");
}

// The first paper named in a media list such as "A4,Manual".
std::string paperInList(std::string_view list) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Entries that name no known paper are passed over, so "Manual,A4" still gives A4.
        const std::string paper = paperNamed(list.substr(0, comma));
        if (!paper.empty()) return paper;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return {};
}

// A page number: 1 to 9 digits, not 0.
std::optional<std::int64_t> pageNumber(std::string_view digits) {
    // Nine digits at most keep the value at 999999999 or below, so the sum cannot overflow and
    // needs no check in the loop.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::int64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n == 0) return std::nullopt;
    return n;
}

} // namespace

// Returns the table's own spelling whatever alias matched: "ISO_A4_210X297MM" gives "A4". Empty
// means unknown.
std::string paperNamed(std::string_view media) {
    for (const auto& paper : papers)
        for (const auto alias : paper.aliases)
            if (sameText(media, alias)) return std::string(paper.name);
    return {};
}

// One bad item refuses the whole list, so a job is never printed with only part of its ranges
// understood. For example "1-3,5,7-" gives 1 to 3, 5 to 5, and from 7 on with the end left at the
// default of PageRange.
std::optional<std::vector<PageRange>> pageRanges(std::string_view text) {
    if (text.empty() || text.size() > maxPageRanges) return std::nullopt;
    std::vector<PageRange> ranges;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        PageRange range;
        if (dash == std::string_view::npos) {
            const auto page = pageNumber(item);
            if (!page) return std::nullopt;
            range = {*page, *page};
        } else {
            const std::string_view from = item.substr(0, dash), to = item.substr(dash + 1);
            // An open end on one side is allowed, but a lone "-" names no page at all.
            if (from.empty() && to.empty()) return std::nullopt;
            if (!from.empty()) {
                const auto page = pageNumber(from);
                if (!page) return std::nullopt;
                range.first = *page;
            }
            if (!to.empty()) {
                const auto page = pageNumber(to);
                if (!page) return std::nullopt;
                range.last = *page;
            }
        }
        ranges.push_back(range);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return ranges;
}

// Splits the option text into name and value pairs in the order written. Duplicates are kept,
// because option picks the last one. A bare name is a switch: "fitplot" becomes "true", and
// "nofitplot" becomes "fitplot" with "false".
std::vector<std::pair<std::string, std::string>> cupsOptions(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> options;
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    skipSpace();
    while (i < text.size()) {
        const std::size_t nameStart = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '=') ++i;
        std::string name(text.substr(nameStart, i - nameStart));
        if (name.empty()) break; // "=value" with no name: CUPS stops reading there too
        skipSpace();
        if (i >= text.size() || text[i] != '=') {
            // The name must be longer than the prefix, so a bare "no" stays an option of that name
            // instead of leaving an empty one.
            if (name.size() > 2 && sameText(std::string_view(name).substr(0, 2), "no"))
                options.emplace_back(name.substr(2), "false");
            else options.emplace_back(std::move(name), "true");
            continue;
        }
        ++i; // the '='
        std::string value;
        // White space ends a value only at depth 0, so "{a b}" stays one value. Quotes inside the
        // braces are copied as ordinary characters.
        int depth = 0; // inside a {collection}, which is kept as written
        while (i < text.size() && (depth > 0 || !isSpace(text[i]))) {
            const char c = text[i];
            // A quoted part may begin anywhere in a value and its quotes are dropped: a'b c'd is
            // read as "ab cd". Braces inside such quotes do not change the depth.
            if (depth == 0 && (c == '\'' || c == '"')) {
                const char quote = c;
                ++i;
                while (i < text.size() && text[i] != quote) {
                    // The backslash is skipped and the character after it taken literally, so an
                    // escaped quote does not end the quoted part.
                    if (text[i] == '\\' && i + 1 < text.size()) ++i;
                    value.push_back(text[i++]);
                }
                if (i < text.size()) ++i; // the closing quote
            } else if (c == '\\' && i + 1 < text.size()) {
                if (depth > 0) value.push_back(c);
                value.push_back(text[i + 1]);
                i += 2;
            } else {
                if (c == '{') ++depth;
                // A closing brace without an opening one is plain text; counting it would push the
                // depth below 0.
                if (c == '}' && depth > 0) --depth;
                value.push_back(c);
                ++i;
            }
        }
        options.emplace_back(std::move(name), std::move(value));
        skipSpace();
    }
    return options;
}

// Starts from a default Layout and changes only what a recognised option asks for, so unknown
// options and unreadable values leave the defaults in place.
Layout layoutOf(std::string_view cupsOptionsText) {
    const auto options = cupsOptions(cupsOptionsText);
    Layout layout;

    // The PPD's own name first (the scheduler adds it for a media the queue knows), then the IPP ones.
    for (const char* name : {"PageSize", "page-size", "MediaSize", "media-size", "media"}) {
        if (const auto value = option(options, name)) {
            layout.paper = paperInList(*value);
            // Only a recognised paper ends the search. With "PageSize=Custom media=A4" the first
            // name yields nothing and media still supplies A4.
            if (!layout.paper.empty()) break;
        }
    }

    // "fill" (cover the paper, cropping what overhangs) is printed as "fit": the printer's placement
    // never cuts a page off on purpose.
    if (const auto scaling = option(options, "print-scaling")) {
        // Once print-scaling is given, the older fit options below are not consulted, even when
        // its value is one not handled here.
        if (sameText(*scaling, "fit") || sameText(*scaling, "fill")) layout.scaling = Scaling::fit;
        if (sameText(*scaling, "none")) layout.scaling = Scaling::none;
    } else {
        auto fit = option(options, "fitplot");
        // Asked only when fitplot is absent, so "fitplot=false fit-to-page=true" does not fit the
        // page.
        if (!fit) fit = option(options, "fit-to-page");
        if (fit && !isFalse(*fit)) layout.scaling = Scaling::fit;
    }

    // The text is parsed only to prove it readable and then kept as written; a list with any bad
    // item is ignored and no range is set.
    if (const auto ranges = option(options, "page-ranges"); ranges && pageRanges(*ranges)) layout.pageRanges = *ranges;

    if (const auto set = option(options, "page-set")) {
        if (sameText(*set, "odd")) layout.pageSet = PageSet::odd;
        if (sameText(*set, "even")) layout.pageSet = PageSet::even;
    }

    for (const char* name : {"OutputOrder", "output-order", "page-delivery"}) {
        if (const auto order = option(options, name)) {
            layout.reverse = sameText(*order, "Reverse") || sameText(*order, "reverse-order");
            // Unlike the paper search, the first name present decides even when its value is
            // unknown: "OutputOrder=Normal output-order=Reverse" is not reversed.
            break;
        }
    }
    return layout;
}

// Parts are listed only where they differ from the plain case, so a default layout gives an empty
// text and another may give "paper A4, fitted, pages 1-3".
std::string describe(const Layout& layout) {
    std::vector<std::string> parts;
    if (!layout.paper.empty()) parts.push_back("paper " + layout.paper);
    if (layout.scaling == Scaling::fit) parts.emplace_back("fitted");
    if (layout.scaling == Scaling::none) parts.emplace_back("never scaled");
    if (!layout.pageRanges.empty()) parts.push_back("pages " + layout.pageRanges);
    if (layout.pageSet == PageSet::odd) parts.emplace_back("odd pages");
    if (layout.pageSet == PageSet::even) parts.emplace_back("even pages");
    if (layout.reverse) parts.emplace_back("last page first");
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The empty text stands for the automatic case, which encode leaves out of the header line. The
// words must stay in step with scalingFromText, which reads them back.
std::string_view scalingText(Scaling scaling) {
    switch (scaling) {
    case Scaling::automatic: return "";
    case Scaling::fit: return "fit";
    case Scaling::none: return "none";
    }
    // Reached only by a value outside the enumerators, which a cast could produce.
    return "";
}

std::string_view pageSetText(PageSet set) {
    switch (set) {
    case PageSet::all: return "";
    case PageSet::odd: return "odd";
    case PageSet::even: return "even";
    }
    return "";
}

// Matches exactly, case included, because it reads the words scalingText writes and not what a
// user typed. The empty text of the automatic case gives none.
std::optional<Scaling> scalingFromText(std::string_view text) {
    if (text == "fit") return Scaling::fit;
    if (text == "none") return Scaling::none;
    return std::nullopt;
}

std::optional<PageSet> pageSetFromText(std::string_view text) {
    if (text == "odd") return PageSet::odd;
    if (text == "even") return PageSet::even;
    return std::nullopt;
}

} // namespace orlix::SpoolWire
