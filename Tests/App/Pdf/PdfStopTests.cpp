// Pages stopped midway: a cancel ends a page that would draw for minutes, in the display list or in
// the bands, within moments; a page beyond the time or memory limit is too complex to print; and the
// document draws its next page as if nothing had happened.
#include "App/Pdf/PdfDocument.hpp"
#include "HeavyPdf.hpp"
#include "Tests/Support/Elapsed.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace orlix {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using test::secondsSince;

// A square in the top-left corner: the ordinary page drawn after a heavy one.
const std::string plainPage = "0 g 20 770 50 50 re f";

bool hasInk(const GrayImage& image) {
    for (int64_t y = 0; y < image.height; ++y)
        for (int64_t x = 0; x < image.width; ++x)
            if (image.row(y)[x] < 128) return true;
    return false;
}

struct HeavyPage {
    const char* name;
    std::string (*pdf)(const std::string& pageAfter);
    std::chrono::milliseconds busy; // by then it is well into what keeps it busy
};

const HeavyPage heavyPages[] = {
    {"many-strokes", test::manyStrokesPdf, 300ms}, // building the display list, for minutes
    {"page-fills", test::pageFillsPdf, 1500ms},    // the list in a moment, then drawing bands for minutes
};

TEST(PdfStop, ACancelEndsAPageThatWouldDrawForMinutes) {
    for (const HeavyPage& heavy : heavyPages) {
        for (const bool raisedBefore : {false, true}) {
            SCOPED_TRACE(std::string(heavy.name) + (raisedBefore ? ", raised before" : ", raised while drawing"));
            PdfDocument doc(test::writeTempFile(std::string(heavy.name) + "-cancel.pdf", heavy.pdf(plainPage)));
            CancelFlag cancel;
            doc.watchCancel(&cancel);
            if (raisedBefore) cancel.cancel();

            std::atomic<bool> ended{false};
            std::string error;
            std::thread drawing([&] {
                try {
                    doc.renderGray(0, 600);
                    error = "drawn to the end";
                } catch (const PageCanceled& e) {
                    error = e.what();
                } catch (const std::exception& e) {
                    error = std::string("other error: ") + e.what();
                }
                ended = true;
            });
            if (!raisedBefore) {
                // Let it get well into the page; the cancel must stop it wherever it is.
                std::this_thread::sleep_for(heavy.busy);
                EXPECT_FALSE(ended) << "the page is not that heavy";
            }
            const auto t0 = Clock::now();
            cancel.cancel();
            drawing.join();
            EXPECT_LT(secondsSince(t0), 3.0);
            EXPECT_EQ(error, "page 1 was canceled while it was drawn");

            // Once the print lets go of the flag, the next page draws in full.
            doc.watchCancel(nullptr);
            EXPECT_TRUE(hasInk(doc.renderGray(1, 600)));
        }
    }
}

TEST(PdfStop, APageBeyondALimitIsTooComplexToPrint) {
    struct Case {
        const char* name;
        std::string (*pdf)(const std::string& pageAfter);
        PageLimits limits;
    };
    const Case cases[] = {
        {"time, in the display list", test::manyStrokesPdf, {500ms, int64_t(1) << 30}},
        {"time, in the bands", test::pageFillsPdf, {2s, int64_t(1) << 30}},
        {"memory", test::manyStrokesPdf, {5min, int64_t(64) << 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc(test::writeTempFile("limit.pdf", c.pdf(plainPage)));
        doc.setLimits(c.limits);
        const auto t0 = Clock::now();
        try {
            doc.renderGray(0, 600);
            ADD_FAILURE() << "drawn to the end";
        } catch (const PageTooComplex& e) {
            EXPECT_STREQ(e.what(), "page 1 is too complex to print");
            EXPECT_EQ(e.index, 0);
        }
        EXPECT_LT(secondsSince(t0), double(c.limits.time.count()) / 1000.0 + 3.0);
        // The stop was the page's, not the document's: the next page draws, within the same memory.
        // (Its time is left roomy: a loaded machine may take half a second over any page.)
        doc.setLimits({5min, c.limits.memoryBytes});
        EXPECT_TRUE(hasInk(doc.renderGray(1, 600)));
    }
}

} // namespace
} // namespace orlix
