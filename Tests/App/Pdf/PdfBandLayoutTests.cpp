// The band layout chosen from what a page draws: the probe's count of glyphs, paths and
// pictures, and text pages (drawn in one band a thread) coming out as in one piece.
#include "App/Pdf/PdfDocument.hpp"
#include "App/Pdf/PdfGlue.h"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <optional>
#include <string>

namespace orlix::test {
namespace {

// Counts what a small PDF page draws, then checks that a page counted as text renders to the same
// pixels however many threads share the work. mixOf serves both tests: the first compares its
// counts with ones made by hand, the second uses them to make sure its page qualifies as text. The
// rendering itself goes through PdfDocument, with one undivided drawing as the reference.
struct Mix {
    int glyphs = 0, paths = 0, pictures = 0;
};

Mix mixOf(const TinyPage& page) {
    orlix_pdf* pdf = nullptr;
    Mix mix;
    const std::string path = writeTempFile("mix.pdf", tinyPdf({page}));
    EXPECT_EQ(orlix_pdf_open(path.c_str(), nullptr, nullptr, &pdf), ORLIX_PDF_OK);
    // The failed EXPECT above does not leave the function, so this return keeps a null document
    // out of the calls below; the counts stay zero.
    if (!pdf) {
        return mix;
    }
    orlix_pdf_page* recorded = nullptr;
    int needsRgb = 0;
    EXPECT_EQ(orlix_pdf_load_page(pdf, 0, &recorded, &needsRgb), ORLIX_PDF_OK);
    if (recorded) {
        orlix_pdf_page_mix(recorded, &mix.glyphs, &mix.paths, &mix.pictures);
    }
    // The page goes before the document it was loaded from, as dropping it still takes the
    // document.
    orlix_pdf_drop_page(pdf, recorded);
    orlix_pdf_close(pdf);
    return mix;
}

TinyImage grayRamp() {
    TinyImage image{4, 2, "/DeviceGray", {}};
    // Eight samples for 4 by 2 pixels, rising from 0 to 210 in steps of 30.
    for (int i = 0; i < 8; ++i) {
        image.samples += char(i * 30);
    }
    return image;
}

TEST(PdfBandLayout, ProbeCountsGlyphsPathsAndPictures) {
    struct Case {
        const char* what;
        TinyPage page;
        Mix expected;
    };
    const std::string page = "0 0 595.28 841.89";
    // Text counts by letter, not by string: "Hello" and "world!" make 5 + 6 = 11. A clip counts as
    // a path too, so the third row has 4: a fill, a stroke, the clip and the fill inside it.
    const Case cases[] = {
        {"empty", {page, {}, {}, "", {}}, {0, 0, 0}},
        {"two lines of text",
         {page, {}, {}, "BT /F1 12 Tf 50 700 Td (Hello) Tj 0 -14 Td (world!) Tj ET", {}},
         {11, 0, 0}},
        {"a fill, a stroke and a clip",
         {page, {}, {}, "10 10 100 100 re f 20 20 m 200 300 l S q 0 0 50 50 re W n 5 5 10 10 re f Q", {}},
         {0, 4, 0}},
        {"an image", {page, {}, {}, "q 100 0 0 50 40 40 cm /Im0 Do Q", {grayRamp()}}, {0, 0, 1}},
        {"text, a rule and an image",
         {page,
          {},
          {},
          "BT /F1 9 Tf 50 700 Td (abc) Tj ET 50 690 300 1 re f q 10 0 0 10 0 0 cm /Im0 Do Q",
          {grayRamp()}},
         {3, 1, 1}},
    };
    for (const Case& c : cases) {
        const Mix mix = mixOf(c.page);
        EXPECT_EQ(mix.glyphs, c.expected.glyphs) << c.what;
        EXPECT_EQ(mix.paths, c.expected.paths) << c.what;
        EXPECT_EQ(mix.pictures, c.expected.pictures) << c.what;
    }
}

// A page of body text with a few rules and boxes and headlines large enough to be filled as
// outlines, spread down the page so the long bands of a text page end among them.
TinyPage textPage() {
    std::string content = "0.3 w";
    // Blocks start 135 points apart, and the seventh body line sits 125 below its block's start
    // (62 + 6 * 10.5), so they do not overlap.
    for (int i = 0; i < 6; ++i) {
        const int y = 800 - i * 135;
        content += " BT /F1 40 Tf 40 " + std::to_string(y - 40) + " Td (Headline " + std::to_string(i) + ") Tj ET";
        content += " 40 " + std::to_string(y - 50) + " 515 0.8 re f";
        content += " BT /F1 9 Tf 40 " + std::to_string(y - 62) + " Td";
        for (int line = 0; line < 7; ++line) {
            content += " (The quick brown fox jumps over the lazy dog; body line " + std::to_string(line) +
                " of block " + std::to_string(i) + ".) Tj 0 -10.5 Td";
        }
        content += " ET";
    }
    content += " 30 30 535.28 781.89 re S";
    return {"0 0 595.28 841.89", {}, {}, content, {}};
}

TEST(PdfBandLayout, TextPageInItsOwnLayoutIsTheOnePieceDrawing) {
    const TinyPage page = textPage();
    const Mix mix = mixOf(page);
    // Six rules and the frame are 7 paths, so the page needs more than 56 glyphs; the body lines
    // give far more.
    ASSERT_GT(mix.glyphs, 8 * mix.paths) << "the page must count as text to take the text layout";
    ASSERT_EQ(mix.pictures, 0);

    PdfDocument doc(writeTempFile("text.pdf", tinyPdf({page})));
    // 100000 rows exceed the page's 7016 (841.89 / 72 * 600, rounded), so this drawing is a single
    // band.
    doc.setBanding({100000, false, false});
    const GrayImage whole = doc.renderGray(0, 600);
    ASSERT_EQ(whole.height, 7016);
    // Two blank drawings would also be equal, so the reference must first hold plenty of full
    // black.
    ASSERT_GT(std::count(whole.pixels.begin(), whole.pixels.end(), uint8_t(0)), 100000) << "too little drawn";

    for (const int threads : {0, 1, 2, 3, 5}) {
        for (const bool parallel : {true, false}) {
            // The limit holds only while this object lives, so it ends with each pass and cannot
            // reach the next; 0 threads sets none.
            std::optional<tbb::global_control> limit;
            if (threads > 0) {
                limit.emplace(tbb::global_control::max_allowed_parallelism, size_t(threads));
            }
            doc.setBanding({0, parallel, false});
            const GrayImage banded = doc.renderGray(0, 600);
            EXPECT_TRUE(banded.pixels == whole.pixels) << "threads " << threads << " parallel " << parallel;
        }
    }
}

} // namespace
} // namespace orlix::test
