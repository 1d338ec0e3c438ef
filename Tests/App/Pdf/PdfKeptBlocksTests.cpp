// Large blocks kept for reuse: which kept block a request gets, what the store lets go to stay within
// its idle bytes, and pages drawn over blocks another page left behind.
#include "App/Pdf/PdfGlue.h"
#include "App/Pdf/PdfKeptBlocks.h"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

constexpr size_t MB = size_t(1) << 20;

TEST(PdfKeptBlocks, ARequestGetsTheSmallestKeptBlockAtMostTwiceItsSize) {
    struct Case {
        const char* what;
        std::vector<size_t> kept; // given back in this order
        size_t asked;
        size_t got = 0; // the capacity taken; 0: none fits
    };
    const Case cases[] = {
        {"the smallest that holds it", {8 * MB, 3 * MB, 5 * MB}, 3 * MB, 3 * MB},
        {"between two", {8 * MB, 3 * MB, 5 * MB}, 4 * MB, 5 * MB},
        {"exactly twice is still taken", {8 * MB}, 4 * MB, 8 * MB},
        {"more than twice is left", {8 * MB}, 4 * MB - 1},
        {"too small for it", {3 * MB}, 3 * MB + 1},
        {"none kept", {}, 3 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glue_kept_blocks* kept = glue_kept_blocks_new(64 * MB);
        ASSERT_TRUE(kept);
        size_t idle = 0;
        for (const size_t size : c.kept) {
            ASSERT_TRUE(glue_kept_blocks_give(kept, std::malloc(size), size));
            idle += size;
        }
        size_t capacity = 0;
        void* block = glue_kept_blocks_take(kept, c.asked, &capacity);
        EXPECT_EQ(block != nullptr, c.got != 0);
        if (block) {
            EXPECT_EQ(capacity, c.got);
            EXPECT_EQ(glue_kept_blocks_idle(kept), idle - capacity);
            std::free(block);
        } else {
            EXPECT_EQ(glue_kept_blocks_idle(kept), idle);
        }
        glue_kept_blocks_drop(kept);
    }
}

TEST(PdfKeptBlocks, TheLongestIdleGoFirstToStayWithinTheIdleBytes) {
    glue_kept_blocks* kept = glue_kept_blocks_new(10 * MB);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(glue_kept_blocks_give(kept, nullptr, 11 * MB)) << "larger than the store keeps: the caller frees";
    for (const size_t size : {4 * MB, 3 * MB, 2 * MB})
        ASSERT_TRUE(glue_kept_blocks_give(kept, std::malloc(size), size));
    EXPECT_EQ(glue_kept_blocks_idle(kept), 9 * MB);
    // Room for 5 MB more: the 4 MB block, idle the longest, goes.
    ASSERT_TRUE(glue_kept_blocks_give(kept, std::malloc(5 * MB), 5 * MB));
    EXPECT_EQ(glue_kept_blocks_idle(kept), 10 * MB);
    size_t capacity = 0;
    void* block = glue_kept_blocks_take(kept, 4 * MB, &capacity);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(capacity, 5 * MB) << "the 4 MB block was let go";
    std::free(block);
    // Room for 6 MB more: the 3 MB block goes next, the 2 MB one stays.
    ASSERT_TRUE(glue_kept_blocks_give(kept, std::malloc(6 * MB), 6 * MB));
    EXPECT_EQ(glue_kept_blocks_idle(kept), 8 * MB);
    block = glue_kept_blocks_take(kept, 3 * MB, &capacity);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(capacity, 6 * MB);
    std::free(block);
    // Many small blocks: only a few are kept however small.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(glue_kept_blocks_give(kept, std::malloc(1024), 1024));
    EXPECT_LE(glue_kept_blocks_idle(kept), 40 * 1024u);
    EXPECT_GT(glue_kept_blocks_idle(kept), 0u);
    // A second holder keeps the store (and its blocks) after the first lets go.
    glue_kept_blocks_hold(kept);
    glue_kept_blocks_drop(kept);
    EXPECT_GT(glue_kept_blocks_idle(kept), 0u);
    glue_kept_blocks_drop(kept);
}

// Pages 300 points square, each a shape drawn through a clip that is not a rectangle, so that MuPDF
// takes a mask as large as the band, several megabytes at 600 dpi.
std::string clippedShapes() {
    TinyPage disc, star;
    disc.mediaBox = star.mediaBox = "0 0 300 300";
    disc.content = "150 10 m 240 10 290 60 290 150 c 290 240 240 290 150 290 c 60 290 10 240 10 150 c "
                   "10 60 60 10 150 10 c W n 0 g 0 0 300 300 re f";
    star.content = "150 290 m 60 20 l 290 190 l 10 190 l 240 20 l h W* n 0.5 g 0 0 300 300 re f "
                   "0 g 100 100 100 100 re f";
    return tinyPdf({disc, star});
}

// Page `index` of the open document, drawn whole in one band.
std::vector<unsigned char> drawWhole(orlix_pdf* pdf, int index) {
    orlix_pdf_page* page = nullptr;
    int rgb = 0;
    EXPECT_EQ(orlix_pdf_load_page(pdf, index, &page, &rgb), ORLIX_PDF_OK);
    if (!page) return {};
    const double s = 600.0 / 72;
    const int side = int(std::lround(300 * s));
    const double ctm[6] = {s, 0, 0, -s, 0, 300 * s};
    std::vector<unsigned char> gray(size_t(side) * size_t(side));
    EXPECT_EQ(orlix_pdf_draw_band(pdf, page, ctm, side, 0, side, gray.data(), side, nullptr), ORLIX_PDF_OK);
    orlix_pdf_drop_page(pdf, page);
    return gray;
}

TEST(PdfKeptBlocks, PagesDrawnOverBlocksAnotherPageLeftComeOutTheSame) {
    const std::string path = writeTempFile("kept-blocks.pdf", clippedShapes());
    orlix_pdf* fresh = nullptr;
    orlix_pdf* reused = nullptr;
    orlix_pdf* copy = nullptr;
    ASSERT_EQ(orlix_pdf_open(path.c_str(), nullptr, nullptr, &fresh), ORLIX_PDF_OK);
    ASSERT_EQ(orlix_pdf_open(path.c_str(), nullptr, nullptr, &reused), ORLIX_PDF_OK);
    ASSERT_EQ(orlix_pdf_open_copy(reused, path.c_str(), nullptr, nullptr, &copy), ORLIX_PDF_OK);
    const std::vector<unsigned char> star = drawWhole(fresh, 1);
    const std::vector<unsigned char> disc = drawWhole(fresh, 0);
    ASSERT_FALSE(star.empty());
    const size_t before = orlix_pdf_memory(reused);
    // The disc leaves its mask behind; the star is drawn over it, in the same document and in a copy.
    EXPECT_EQ(drawWhole(reused, 0), disc);
    EXPECT_LT(orlix_pdf_memory(reused), before + MB) << "what is kept is not MuPDF's to count";
    EXPECT_EQ(drawWhole(reused, 1), star);
    EXPECT_EQ(drawWhole(copy, 0), disc);
    EXPECT_EQ(drawWhole(copy, 1), star);
    orlix_pdf_close(reused); // the copy still draws, with the store the two share
    EXPECT_EQ(drawWhole(copy, 1), star);
    orlix_pdf_close(copy);
    orlix_pdf_close(fresh);
}

} // namespace
} // namespace orlix::test
