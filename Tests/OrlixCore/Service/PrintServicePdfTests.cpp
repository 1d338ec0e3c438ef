// The service as the application runs it: real PDF files opened by the PDF page source and drawn by
// the page renderer, printed on the test printer.
#include <gtest/gtest.h>

#if ORLIX_SERVICE_PDF
#include "App/Pdf/PdfDocument.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

int64_t blackDots(const PrintedPage& page) {
    int64_t n = 0;
    for (const uint8_t b : page.raster) n += __builtin_popcount(b);
    return n;
}

TEST(PrintServicePdf, PdfPrintsEndToEndThroughTheRenderer) {
    ServiceRig rig;
    rig.service->renderOverride = nullptr;
    rig.service->openDocument = [](const std::string& path) { return std::make_shared<PdfDocument>(path); };
    rig.printer(1, "SER1");
    rig.start();

    // Two A5 pages: a square on the first, a wide bar on the second.
    TinyPage first, second;
    first.mediaBox = second.mediaBox = "0 0 419.53 595.28";
    first.content = "0 g 100 300 100 100 re f";
    second.content = "0 g 50 100 300 20 re f";
    const std::string path = PrivateFiles::join(rig.incoming, "p1-1780000000000-00C0FFEE.pdf");
    StoreTestFolder::write(path, tinyPdf({first, second}));
    const std::string broken = PrivateFiles::join(rig.incoming, "p1-1780000000001-0BADF00D.pdf");
    StoreTestFolder::write(broken, "%PDF-1.4\nnothing more");

    const JobRecord r = rig.submit(path, 1, 1, "Two pages");
    const JobRecord bad = rig.submit(broken, 1, 1, "Broken");
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed, 60.0));
    ASSERT_TRUE(rig.reaches(bad.id, JobState::failed, 60.0));

    const JobRecord j = rig.job(r.id);
    EXPECT_EQ(j.pages, 2);
    EXPECT_EQ(j.pagesPrinted, 2);
    EXPECT_FALSE(j.otherSize);
    EXPECT_EQ(j.file, rig.done + "/p1-1780000000000-00C0FFEE.pdf");
    EXPECT_EQ(rig.log.countPrefix("I job " + r.id + ": job: page 1/2 A5 actual step 0 "), 1);
    EXPECT_EQ(rig.log.countPrefix("I job " + r.id + ": job: page 2/2 A5 actual step 0 "), 1);

    const auto printed = rig.printed("SER1");
    ASSERT_EQ(printed.size(), 2u);
    for (const auto& page : printed) {
        EXPECT_EQ(page.paperWidthPx, CaptPage::A5.paperWidthPx);
        EXPECT_EQ(page.lines, CaptPage::A5.lines);
    }
    // Each page printed its own drawing, solid: 100 x 100 points and 300 x 20 points of black at 600 dpi.
    EXPECT_NEAR(static_cast<double>(blackDots(printed[0])), 833.33 * 833.33, 6'000.0);
    EXPECT_NEAR(static_cast<double>(blackDots(printed[1])), 2'500.0 * 166.67, 6'000.0);

    EXPECT_EQ(rig.job(bad.id).messageKey, "job.render");
    EXPECT_FALSE(rig.job(bad.id).message.empty());
}

} // namespace
} // namespace orlix::test
#endif
