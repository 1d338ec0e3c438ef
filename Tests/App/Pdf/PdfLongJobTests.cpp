// What MuPDF keeps from page to page stays bounded over a long job, even when every page brings fonts
// of its own.
#include "App/Pdf/PdfGlue.h"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

// Draws page `index` of the open document, a strip of it at 600 dpi.
void drawStrip(orlix_pdf* pdf, int index) {
    orlix_pdf_page* page = nullptr;
    int rgb = 0;
    ASSERT_EQ(orlix_pdf_load_page(pdf, index, &page, &rgb), ORLIX_PDF_OK);
    const double s = 600.0 / 72;
    const int width = int(std::lround(300 * s));
    const int rows = 200;
    const double ctm[6] = {s, 0, 0, -s, 0, 841.89 * s};
    std::vector<unsigned char> gray(size_t(width) * rows);
    EXPECT_EQ(orlix_pdf_draw_band(pdf, page, ctm, width, 0, rows, gray.data(), width, nullptr), ORLIX_PDF_OK);
    orlix_pdf_drop_page(pdf, page);
}

// Pages joined from many documents: each has a font of its own, with a line of text in it. The
// memory MuPDF holds levels off instead of taking in every page's font.
TEST(PdfLongJob, MemoryLevelsOffWhenEveryPageHasFontsOfItsOwn) {
    std::vector<TinyPage> pages(600);
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].content = "BT /F1 24 Tf 20 800 Td (Page " + std::to_string(i + 1) + " of a joined job) Tj ET";
        pages[i].fontOfItsOwn = true;
    }
    const std::string path = writeTempFile("fonts-of-their-own.pdf", tinyPdf(pages));
    orlix_pdf* pdf = nullptr;
    ASSERT_EQ(orlix_pdf_open(path.c_str(), nullptr, nullptr, &pdf), ORLIX_PDF_OK);
    const size_t opened = orlix_pdf_memory(pdf);
    size_t most = 0;
    for (int i = 0; i < int(pages.size()); ++i) {
        drawStrip(pdf, i);
        most = std::max(most, orlix_pdf_memory(pdf));
    }
    EXPECT_LT(most, opened + (size_t(8) << 20)) << "opened with " << opened << " bytes";
    orlix_pdf_close(pdf);
}

} // namespace
} // namespace orlix::test
