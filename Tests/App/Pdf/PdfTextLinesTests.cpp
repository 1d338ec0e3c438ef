// Filled text recorded a fill a line draws the same pixels as the text recorded as the page has it.
#include "DrawnPage.hpp"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix::test {
namespace {

// Builds 3 x 3 pixels of four bytes each, C, M, Y, K in turn. Stepping by 71 modulo 256 gives the
// first pixel 0, 71, 142, 213 and starts the next at 28; since 71 is odd, no value repeats within
// the 36 bytes.
TinyImage cmykPicture() {
    TinyImage image{3, 3, "/DeviceCMYK", {}};
    for (int i = 0; i < 3 * 3 * 4; ++i) image.samples += char((i * 71) % 256);
    return image;
}

TEST(PdfTextLines, TextComesOutAsRecordedWhole) {
    // 13 TL sets the step T* takes, so the baselines run from 185 down to 42 over the twelve
    // lines.
    std::string paragraph = "BT /F1 11 Tf 13 TL 20 185 Td";
    for (int line = 0; line < 12; ++line)
        paragraph += " (Line " + std::to_string(line) + " of a paragraph, with some words) Tj T*";
    paragraph += " ET";
    struct Case {
        const char* what;
        std::string content;
        // Empty by default, so that cases of text alone can leave it out.
        std::vector<TinyImage> images = {};
    };
    // The cases vary what joining text could disturb: position, matrix, rendering mode, colour and
    // paint order. In the overlapping one the baselines are 9 pt apart at 30 pt type, so the
    // lighter second line must still paint over the first.
    const Case cases[] = {
        {"a paragraph", paragraph},
        {"lines set with kerning",
         "BT /F1 12 Tf 20 150 Td [(Ke) -200 (rned words) 120 (here)] TJ 0 -14 Td [(More) 300 (text, kerned)] TJ ET"},
        {"a raised figure within a line",
         "BT /F1 12 Tf 20 150 Td (Squares: x) Tj 5 Ts (2) Tj 0 Ts ( plus y) Tj 5 Ts (2) Tj 0 Ts 0 -14 Td "
         "(and a second line of plain words) Tj ET"},
        {"lines turned a quarter",
         "BT 0 1 -1 0 60 20 Tm /F1 12 Tf 14 TL (Upright text along the page) Tj T* (and its second line) Tj ET"},
        {"lines along a slant",
         "BT 0.8 0.6 -0.6 0.8 20 20 Tm /F1 12 Tf 14 TL (Slanted text on a line) Tj T* (a second slanted line) Tj ET"},
        {"glyphs large enough to be filled as paths", "BT /F1 90 Tf 10 110 Td (Ab) Tj 0 -90 Td (cD) Tj ET"},
        {"stroked lines", "BT /F1 30 Tf 1 Tr 1.5 w 10 150 Td (Outline) Tj 0 -40 Td (text too) Tj ET"},
        {"lines as a clip",
         "q BT /F1 40 Tf 7 Tr 10 140 Td (Clip to) Tj 0 -50 Td (these lines) Tj ET 0 g 0 0 200 200 re f Q"},
        {"lines of colour over a picture drawn through RGB",
         "q 180 0 0 180 10 10 cm /Im0 Do Q BT /F1 14 Tf 16 TL 20 150 Td 0.2 0.4 0.9 rg (Blue words) Tj T* 0.5 g "
         "(gray words) Tj T* 1 0.8 0 rg (yellow words, then more) Tj ET",
         {cmykPicture()}},
        {"lines that overlap", "BT /F1 30 Tf 0.3 g 20 100 Td (Overlap) Tj 0 -9 Td 0.7 g (Overlap) Tj ET"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TinyPage page = squarePage(c.content, c.images);
        const std::string name = "lines" + std::to_string(n++);
        // Both documents hold the same page under different file names; only the last argument
        // differs.
        DrawnPage whole(page, name + "-whole.pdf", false);
        DrawnPage lines(page, name + "-lines.pdf", true);
        ASSERT_TRUE(whole.ready() && lines.ready());
        for (const int rows : {100000, 97}) {
            // Drawn anew for each band height, so both sides of the comparison are cut alike.
            const std::vector<unsigned char> expected = whole.draw(true, rows);
            // Two blank drawings would also be equal, so ink is required first.
            EXPECT_GT(inked(expected), 0u);
            EXPECT_TRUE(lines.draw(true, rows) == expected) << "bands of " << rows << " rows";
        }
    }
}

} // namespace
} // namespace orlix::test
