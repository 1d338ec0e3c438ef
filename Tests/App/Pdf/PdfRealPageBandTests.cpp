// Banding checked on a real vector page that nobody here wrote: the CUPS test page, with its
// curves, dashed and thin strokes and text drawn as paths. Hand-made pages missed a cut that
// changed a few pixels, and since the default cut follows the number of cores, the printed
// page differed between machines.
#include "App/Pdf/PdfDocument.hpp"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>

namespace orlix {
namespace {

const char* const testPage = "/usr/share/cups/data/default-testpage.pdf";

// "none", or where the first differing pixel is and how many differ.
std::string differences(const GrayImage& a, const GrayImage& b) {
    if (a.width != b.width || a.height != b.height) {
        return "size";
    }
    size_t count = 0;
    std::string first;
    for (int64_t y = 0; y < a.height; ++y) {
        for (int64_t x = 0; x < a.width; ++x) {
            if (a.row(y)[x] != b.row(y)[x] && count++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(a.row(y)[x]) +
                    " vs " + std::to_string(b.row(y)[x]);
            }
        }
    }
    return count == 0 ? "none" : first + ", " + std::to_string(count) + " pixels in all";
}

class RealVectorPage : public testing::Test {
protected:
    void SetUp() override {
        if (::access(testPage, R_OK) != 0) {
            GTEST_SKIP() << testPage << " is not installed";
        }
        doc_ = std::make_unique<PdfDocument>(testPage);
        doc_->setBanding({100000, false, false});
        whole_ = doc_->renderGray(0, 600);
        ASSERT_GT(whole_.height, 6000);
        size_t ink = 0;
        for (uint8_t v : whole_.pixels) {
            ink += v < 128;
        }
        ASSERT_GT(ink, size_t(100000)); // the page really draws something
    }

    std::unique_ptr<PdfDocument> doc_;
    GrayImage whole_;
};

TEST_F(RealVectorPage, AnyBandHeightGivesTheOnePieceDrawing) {
    // 1754 is a quarter of an A4 page; 0 is the height chosen from the cores.
    for (const int rows : {1, 37, 128, 500, 1754, 0}) {
        doc_->setBanding({rows, true, false});
        EXPECT_EQ(differences(doc_->renderGray(0, 600), whole_), "none") << "rows " << rows;
    }
}

TEST_F(RealVectorPage, TheDrawingDoesNotDependOnTheNumberOfCores) {
    doc_->setBanding({});
    for (const int cores : {1, 4, 8, 16, 32}) { // bands of 1024, 877, 439, 220 and 128 rows
        tbb::task_arena arena(cores);
        GrayImage image;
        arena.execute([&] { image = doc_->renderGray(0, 600); });
        EXPECT_EQ(differences(image, whole_), "none") << cores << " cores";
    }
}

// Gathers the bands a page is handed over in into one image.
struct GatheredBands : GrayBandSink {
    GrayImage page;
    int64_t next = 0; // the row the next band must start at
    int bands = 0;
    bool begin(int64_t width, int64_t height, bool rotated) override {
        page = GrayImage::blank(width, height);
        page.rotated = rotated;
        return true;
    }
    bool band(const GrayImage& band, int64_t top) override {
        EXPECT_EQ(top, next);
        EXPECT_EQ(band.width, page.width);
        for (int64_t y = 0; y < band.height && top + y < page.height; ++y) {
            std::copy_n(band.row(y), band.width, page.row(top + y));
        }
        next = top + band.height;
        ++bands;
        return true;
    }
};

TEST_F(RealVectorPage, BandsHandedOverOneByOneMakeTheOnePieceDrawing) {
    // A document drawing bands side by side hands them over in order, a core's worth drawn at once.
    doc_->setBanding({});
    GatheredBands sideBySide;
    ASSERT_TRUE(doc_->renderGrayBands(0, 600, sideBySide));
    EXPECT_GT(sideBySide.bands, 4);
    EXPECT_EQ(sideBySide.next, whole_.height);
    EXPECT_EQ(differences(sideBySide.page, whole_), "none");

    const std::unique_ptr<PageDocument> copy = doc_->openCopy();
    ASSERT_TRUE(copy);
    for (int pass = 0; pass < 2; ++pass) { // the second page reuses the first one's band
        GatheredBands gathered;
        ASSERT_TRUE(copy->renderGrayBands(0, 600, gathered));
        EXPECT_GT(gathered.bands, 4);
        EXPECT_EQ(gathered.next, whole_.height);
        EXPECT_EQ(differences(gathered.page, whole_), "none") << "pass " << pass;
    }

    // A sink that stops takes no more bands.
    struct Stopping : GatheredBands {
        bool band(const GrayImage& b, int64_t top) override { return GatheredBands::band(b, top) && bands < 2; }
    } stopping;
    EXPECT_FALSE(copy->renderGrayBands(0, 600, stopping));
    EXPECT_EQ(stopping.bands, 2);
}

} // namespace
} // namespace orlix
