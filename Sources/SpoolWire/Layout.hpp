// How the person asked for a job's pages to be laid out: on which paper, scaled how, and which of
// them in which order. A PDF reaches the backend just as it was printed (the queue runs no filter
// that would put every page on one paper), so the job's CUPS options travel with it: the backend
// reads them into a Layout, the header and the job record carry it, and the application lays the
// pages out by it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlix::SpoolWire {

// automatic: a page larger than its paper is shrunk to fit, and the printer's own full-bleed rule
// applies; fit: every page is fitted to its paper; none: no page is ever scaled.
enum class Scaling { automatic, fit, none };
enum class PageSet { all, odd, even };

struct Layout {
    std::string paper;                    // one of paperNames: every page on it; empty: each page on its own
    Scaling scaling = Scaling::automatic; // how the pages are scaled to their paper
    std::string pageRanges;               // the pages to print, from 1, as "1-3,7,9-"; empty: every page
    PageSet pageSet = PageSet::all;       // of those, the odd or the even page numbers only
    bool reverse = false;                 // last page first

    bool isDefault() const { return *this == Layout{}; }
    friend bool operator==(const Layout&, const Layout&) = default;
};

// The papers a job can ask for, by the names the queue's PPD gives them.
inline constexpr std::array<std::string_view, 5> paperNames{"A4", "A5", "B5", "Letter", "Legal"};
// Longest page-range list carried; CUPS itself keeps far shorter ones.
inline constexpr std::size_t maxPageRanges = 1024;

// The name in paperNames of the paper a CUPS size name stands for: a PPD name ("A4", "letter"), a
// PWG name ("iso_a4_210x297mm", "na_legal_8.5x14in", "jis_b5_182x257mm"); empty for any other.
std::string paperNamed(std::string_view media);

// One range of page numbers, from 1, both ends included.
struct PageRange {
    std::int64_t first = 1;
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
    friend bool operator==(const PageRange&, const PageRange&) = default;
};
// A page-range list as CUPS takes it: numbers and ranges ("3", "2-5", "-4", "7-") joined by commas,
// at most maxPageRanges bytes, no page 0; none when `text` is not such a list.
std::optional<std::vector<PageRange>> pageRanges(std::string_view text);

// The options text CUPS gives a backend ("a=1 b='two words' c"), as name and value pairs in order.
// Quotes and backslashes work as in CUPS; a name alone means "true", and "noNAME" NAME "false".
std::vector<std::pair<std::string, std::string>> cupsOptions(std::string_view text);

// The layout the options a job was printed with ask for.
Layout layoutOf(std::string_view cupsOptionsText);

// A few words for the log ("paper A4, fitted, pages 1-3, odd pages, last page first"); empty for the
// default layout.
std::string describe(const Layout& layout);

// The wire and file texts of the two choices.
std::string_view scalingText(Scaling scaling); // "", "fit", "none"
std::string_view pageSetText(PageSet set);     // "", "odd", "even"
std::optional<Scaling> scalingFromText(std::string_view text);
std::optional<PageSet> pageSetFromText(std::string_view text);

} // namespace orlix::SpoolWire
