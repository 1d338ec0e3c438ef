// Pages that would take minutes to draw, from files of a few hundred bytes: forms drawn ten times
// by the next form, level after level. One keeps MuPDF busy reading the page into its display list
// (ten million short strokes, a node each); the other keeps it busy drawing bands (a hundred
// thousand fills of the whole page, read in a moment).
#pragma once

#include "Tests/App/Pdf/TinyPdf.hpp"

#include <string>
#include <vector>

namespace orlix::test {

// `levels` forms deep: /Fm0 draws `items`, every later form draws the one before it ten times, each
// time shifted a little; a page draws the last, /Fm(levels - 1), once.
inline std::vector<std::string> nestedForms(const std::string& items, int levels) {
    std::vector<std::string> forms{items};
    for (int level = 1; level < levels; ++level) {
        std::string form;
        for (int i = 0; i < 10; ++i)
            form += "q 1 0 0 1 " + std::to_string(i % 3) + " " + std::to_string(i % 4) + " cm /Fm" +
                std::to_string(level - 1) + " Do Q\n";
        forms.push_back(form);
    }
    return forms;
}

// The first page draws the nested forms; `pageAfter`, when given, is the content of a second page.
inline std::string nestedFormsPdf(const std::string& items, int levels, const std::string& pageAfter = "") {
    std::vector<TinyPage> pages{{"0 0 595.28 841.89", {}, {}, "/Fm" + std::to_string(levels - 1) + " Do", {}}};
    if (!pageAfter.empty()) pages.push_back({"0 0 595.28 841.89", {}, {}, pageAfter, {}});
    return tinyPdf(pages, nestedForms(items, levels));
}

// Ten short strokes; seven levels of forms make them ten million.
inline std::string tenStrokes() {
    std::string strokes = "0 G 0.5 w\n";
    for (int i = 0; i < 10; ++i)
        strokes += std::to_string(40 + 50 * i) + " " + std::to_string(60 + 70 * i) + " m " +
            std::to_string(90 + 50 * i) + " " + std::to_string(100 + 70 * i) + " l S\n";
    return strokes;
}

// Ten million short strokes all over the page.
inline std::string manyStrokesPdf(const std::string& pageAfter = "") {
    return nestedFormsPdf(tenStrokes(), 7, pageAfter);
}

// A hundred thousand fills that each cover the whole page.
inline std::string pageFillsPdf(const std::string& pageAfter = "") {
    std::string fills;
    for (int i = 0; i < 10; ++i) fills += std::to_string(i % 2) + " g 0 0 595.28 841.89 re f\n";
    return nestedFormsPdf(fills, 5, pageAfter);
}

} // namespace orlix::test
