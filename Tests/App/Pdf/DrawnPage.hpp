// A one-page PDF opened through the glue, recorded once and drawn at 600 dpi in bands, with the
// glue's shortcuts on or off: for showing that a shortcut draws the same pixels.
#pragma once

#include "App/Pdf/PdfGlue.h"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orlix::test {

class DrawnPage {
public:
    // `textLines`: text recorded a line at a time, as the glue does unless told otherwise.
    DrawnPage(const TinyPage& page, const std::string& name, bool textLines = true) {
        const std::string path = writeTempFile(name, tinyPdf({page}));
        EXPECT_EQ(orlix_pdf_open(path.c_str(), nullptr, nullptr, &pdf_), ORLIX_PDF_OK);
        if (!pdf_) return;
        orlix_pdf_set_text_lines(pdf_, textLines);
        EXPECT_EQ(orlix_pdf_load_page(pdf_, 0, &page_, &needsRgb_), ORLIX_PDF_OK);
        double box[4] = {0, 0, 0, 0};
        int rotate = 0;
        orlix_pdf_page_box(pdf_, 0, box, &rotate);
        const double s = 600.0 / 72;
        width_ = int(std::lround((box[2] - box[0]) * s));
        height_ = int(std::lround((box[3] - box[1]) * s));
        ctm_ = {s, 0, 0, -s, -box[0] * s, box[3] * s};
    }
    ~DrawnPage() {
        if (pdf_) {
            orlix_pdf_drop_page(pdf_, page_);
            orlix_pdf_close(pdf_);
        }
    }
    DrawnPage(const DrawnPage&) = delete;
    DrawnPage& operator=(const DrawnPage&) = delete;

    bool ready() const { return page_ != nullptr; }
    orlix_pdf* pdf() const { return pdf_; }

    // The page in bands of `rows` rows (RGB when it needs it); `windows`: rectangular clips as
    // windows onto the band.
    std::vector<unsigned char> draw(bool windows, int rows) {
        orlix_pdf_set_rect_windows(pdf_, windows);
        std::vector<unsigned char> gray(size_t(width_) * size_t(height_));
        std::vector<unsigned char> rgb(needsRgb_ ? size_t(3) * size_t(width_) * size_t(rows) : 0);
        for (int y0 = 0; y0 < height_; y0 += rows) {
            const int y1 = std::min(height_, y0 + rows);
            EXPECT_EQ(orlix_pdf_draw_band(pdf_, page_, ctm_.data(), width_, y0, y1, gray.data() + size_t(y0) * width_,
                                          width_, needsRgb_ ? rgb.data() : nullptr),
                      ORLIX_PDF_OK);
        }
        return gray;
    }

private:
    orlix_pdf* pdf_ = nullptr;
    orlix_pdf_page* page_ = nullptr;
    int needsRgb_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<double> ctm_;
};

// A page 200 points square drawing `content`, its pictures `images`.
inline TinyPage squarePage(const std::string& content, const std::vector<TinyImage>& images = {}) {
    TinyPage page;
    page.mediaBox = "0 0 200 200";
    page.content = content;
    page.images = images;
    return page;
}

inline size_t inked(const std::vector<unsigned char>& gray) {
    size_t n = 0;
    for (const unsigned char v : gray) n += v < 255;
    return n;
}

} // namespace orlix::test
