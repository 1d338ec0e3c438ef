// A PDF file printed end to end into the test printer: every page the printer decodes is the page
// the document draws, placed on its paper and halftoned, and its marks sit where the file put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/CopiesDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "OrlixCore/Raster/Coarseness.hpp"
#include "OrlixCore/Raster/PageHalftone.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "Tests/App/Pdf/HeavyPdf.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

namespace orlix {
namespace {

using test::TinyPage;

bool dot(const PrintedPage& page, int64_t x, int64_t y) {
    return (page.raster[static_cast<size_t>(y * page.lineSize + x / 8)] & (0x80 >> (x % 8))) != 0;
}

int64_t dotsIn(const PrintedPage& page, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t n = 0;
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) n += dot(page, x, y);
    return n;
}

// A black square, `side` points wide, whose top-left corner is (x, y) points from the page's
// top-left corner, on a page `h` points high.
std::string square(double x, double y, double side, double h) {
    return "0 g " + std::to_string(x) + " " + std::to_string(h - y - side) + " " + std::to_string(side) + " " +
        std::to_string(side) + " re f ";
}

// Pages drawn one at a time on the job's thread (0), or ahead of the session by that many workers,
// each with its own copy of the document: the printed pages are the same whatever the count.
constexpr int workerCounts[] = {0, 1, 2, 8};

// A print job into a test printer of its own, its pages drawn by `workers` page workers.
struct JobOnTestPrinter {
    TestPrinter printer;
    TestPrinterLink link{printer};
    std::vector<std::string> logs;
    PrintJob job;
    CancelFlag cancel;

    explicit JobOnTestPrinter(int workers, RenderOptions options = {})
        : job(link, PageRenderer(options), [this](const std::string& line) { logs.push_back(line); }) {
        job.pageWorkers = workers;
    }
    JobResult print(PageDocument& document, PrintJob::ProgressFn progress = {}) {
        return job.print(document, 0, std::move(progress), cancel);
    }
};

// Page `index` as the page source draws it at its fitted place on `paper` (inside a 5 mm margin), not
// resampled from its drawing at its own size.
PlacedPage fittedDrawing(PdfDocument& pdf, int64_t index, const CaptPage& paper) {
    struct Gather final : GrayBandSink {
        PlacedPage placed;
        bool begin(int64_t width, int64_t height, bool) override {
            placed.gray.assign(size_t(width * height), 255);
            return true;
        }
        bool band(const GrayImage& band, int64_t top) override {
            for (int64_t y = 0; y < band.height; ++y)
                std::copy_n(band.row(y), band.width, placed.gray.begin() + (top + y) * band.width);
            return true;
        }
    } gather;
    gather.placed.page = paper;
    const GrayImage gray = pdf.renderGray(index, 600);
    const PlacedPage::Placement at = PlacedPage::placement(gray, paper, PlaceMode::fit, 5.0);
    EXPECT_LT(at.scale, 1.0);
    EXPECT_TRUE(pdf.renderPlacedBands(index, 600, {paper.widthPx, paper.lines, at.scale, at.x, at.y}, gather));
    return gather.placed;
}

void printsEveryPageAsDrawn(int workers) {
    const std::string text = "BT /F1 28 Tf 90 500 Td (Zavren test page) Tj ET ";
    const std::vector<TinyPage> pages{
        {"0 0 595.28 841.89", {}, {}, square(100, 100, 100, 841.89) + text + "0.5 g 300 100 150 200 re f", {}},
        {"0 0 612 792", {}, {}, square(72, 72, 144, 792) + text, {}},
        {"0 0 841.89 595.28", {}, {}, square(100, 100, 100, 595.28) + text, {}},  // landscape, turned
        {"0 0 595.28 841.89", {}, {}, "0 g 0 821.89 595.28 20 re f " + text, {}}, // ink at the top edge
    };
    const std::string path = test::writeTempFile("print-end-to-end.pdf", test::tinyPdf(pages));
    auto pdf = std::make_shared<PdfDocument>(path);
    ASSERT_EQ(pdf->pageCount(), 4);
    CopiesDocument doc(pdf, 2);

    JobOnTestPrinter run(workers);
    const JobResult r = run.print(doc);
    const TestPrinter& printer = run.printer;
    const std::vector<std::string>& logs = run.logs;
    ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    EXPECT_EQ(r.pagesDone, 8);
    EXPECT_FALSE(r.otherSize);
    EXPECT_TRUE(printer.violations().empty()) << printer.violations().front();
    ASSERT_EQ(printer.printed().size(), 8u);

    // What each page must be: the page source's drawing, placed and halftoned at step 0; a fitted page
    // drawn at its fitted place.
    const Tone tone(0, Tone::defaultWhitePoint);
    const PlaceMode modes[] = {PlaceMode::actual, PlaceMode::actual, PlaceMode::actual, PlaceMode::fit};
    const CaptPage papers[] = {CaptPage::A4, CaptPage::Letter, CaptPage::A4, CaptPage::A4};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const PlacedPage placed = modes[i] == PlaceMode::fit
            ? fittedDrawing(*pdf, static_cast<int64_t>(i), papers[i])
            : PlacedPage::place(pdf->renderGray(static_cast<int64_t>(i), 600), papers[i], modes[i], 5.0);
        const std::vector<uint8_t> expected = PageHalftone::bits(placed, tone, Coarseness::ladder[0]);
        for (size_t copy = 0; copy < 2; ++copy) {
            const PrintedPage& out = printer.printed()[i + 4 * copy];
            EXPECT_EQ(out.paperWidthPx, papers[i].paperWidthPx);
            EXPECT_EQ(out.paperHeightPx, papers[i].paperHeightPx);
            EXPECT_TRUE(out.raster == expected) << "copy " << copy;
        }
        EXPECT_EQ(logs.end(), std::find_if(logs.begin(), logs.end(), [](const std::string& l) {
                      return l.find(" step 1 ") != std::string::npos;
                  }));
    }

    // The marks sit where the file put them: the A4 square (100 pt = 833.3 px in, less the
    // placement's offsets of 113 and 120) and the Letter square (600 px in, less 182 and 119).
    struct Mark {
        size_t page;
        int64_t x0, y0, x1, y1; // on the printable raster, a few pixels inside the square's edges
    };
    for (const Mark& m : {Mark{0, 723, 716, 1550, 1543}, Mark{1, 421, 484, 1615, 1678}}) {
        const PrintedPage& out = printer.printed()[m.page];
        EXPECT_EQ(dotsIn(out, m.x0, m.y0, m.x1, m.y1), (m.x1 - m.x0) * (m.y1 - m.y0));
        EXPECT_EQ(dotsIn(out, m.x0 - 12, m.y0 - 12, m.x0 - 6, m.y1), 0);
    }
    // The mid-gray rectangle prints about half its dots.
    const PrintedPage& first = printer.printed()[0];
    const double share = double(dotsIn(first, 2500, 4500, 3500, 5900)) / (1000.0 * 1400.0);
    EXPECT_NEAR(share, 0.5, 0.05);

    const char* expectedStarts[] = {"job: page 1/8 A4 actual step 0 ", "job: page 2/8 Letter actual step 0 ",
                                    "job: page 3/8 A4 actual step 0 ", "job: page 4/8 A4 fit step 0 "};
    for (const char* start : expectedStarts) {
        EXPECT_NE(std::find_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }),
                  logs.end())
            << start;
    }
}

TEST(PdfPrint, EveryPageOfAPdfComesOutOfThePrinterAsDrawn) {
    for (const int workers : workerCounts) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        printsEveryPageAsDrawn(workers);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A CMYK image `n` pixels square: drawn through RGB, in bands stretched over the whole image.
test::TinyImage cmykImage(int n) {
    test::TinyImage image{n, n, "/DeviceCMYK", {}};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            image.samples += {char(x * 255 / n), char(y * 255 / n), char(40), char((x + y) * 100 / n)};
        }
    }
    return image;
}

TEST(PdfPrint, APageAfterALargerPagePrintsAsThatPageAlone) {
    // The first page is larger (A3, fitted) and covered by an image, so every buffer a page worker
    // keeps, the gray page and the RGB rows of an image band among them, comes to the next pages
    // larger than they need and full of the first page. Pages 2 and 3 must still print exactly as
    // they do alone.
    const std::string a4 = "0 0 595.28 841.89";
    const TinyPage large{"0 0 841.89 1190.55", {}, {}, "q 841.89 0 0 1190.55 0 0 cm /Im0 Do Q", {cmykImage(96)}};
    const TinyPage image{
        a4, {}, {}, "q 300 0 0 200 150 400 cm /Im0 Do Q " + square(100, 100, 80, 841.89), {cmykImage(40)}};
    const TinyPage plain{a4, {}, {}, square(300, 500, 120, 841.89) + "BT /F1 20 Tf 90 700 Td (After) Tj ET", {}};
    PdfDocument job(test::writeTempFile("print-after-large.pdf", test::tinyPdf({large, image, plain})));
    PdfDocument alone(test::writeTempFile("print-alone.pdf", test::tinyPdf({image, plain})));
    JobOnTestPrinter expected(0);
    ASSERT_EQ(expected.print(alone).outcome, CaptOutcome::printed);
    ASSERT_EQ(expected.printer.printed().size(), 2u);
    for (const int workers : workerCounts) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        JobOnTestPrinter run(workers);
        const JobResult r = run.print(job);
        ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
        ASSERT_EQ(run.printer.printed().size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(run.printer.printed()[i + 1].raster == expected.printer.printed()[i].raster)
                << "page " << i + 2;
        }
    }
}

TEST(PdfPrint, PagesWithPicturesTooLargeToCutPrintAlikeHoweverManyAreDrawnAtOnce) {
    // Pictures taller than a band cannot be cut: such bands are drawn in turns among the page
    // workers, in buffers they share, and pages like these keep the extra workers waiting. Light
    // pages between them let the extra workers in again. None of it may change a page.
    const std::string a4 = "0 0 595.28 841.89";
    test::TinyImage gray{48, 48, "/DeviceGray", {}};
    for (int i = 0; i < 48 * 48; ++i) gray.samples += char((i * 37) % 256);
    std::vector<TinyPage> pages;
    for (int i = 0; i < 9; ++i) {
        const std::string text =
            "BT /F1 18 Tf 90 " + std::to_string(120 + 20 * i) + " Td (Page " + std::to_string(i) + ") Tj ET ";
        if (i % 3 == 0) pages.push_back({a4, {}, {}, "q 400 0 0 500 100 250 cm /Im0 Do Q " + text, {cmykImage(64)}});
        else if (i % 3 == 1) pages.push_back({a4, {}, {}, "q 450 0 0 450 70 300 cm /Im0 Do Q " + text, {gray}});
        else pages.push_back({a4, {}, {}, square(100, 100, 200, 841.89) + text, {}});
    }
    const std::string path = test::writeTempFile("print-tall-pictures.pdf", test::tinyPdf(pages));
    PdfDocument one(path);
    JobOnTestPrinter expected(0);
    ASSERT_EQ(expected.print(one).outcome, CaptOutcome::printed);
    ASSERT_EQ(expected.printer.printed().size(), pages.size());
    for (const int workers : {1, 2, 4, 8}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PdfDocument pdf(path);
        JobOnTestPrinter run(workers);
        const JobResult r = run.print(pdf);
        ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
        ASSERT_EQ(run.printer.printed().size(), pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(run.printer.printed()[i].raster == expected.printer.printed()[i].raster) << "page " << i + 1;
        }
    }
}

TEST(PdfPrint, PagesDrawnAheadKeepTheJobsPageBudget) {
    // A budget no page fits: every page ends at the last, coarsest step, however it was drawn.
    const std::string path =
        test::writeTempFile("print-budget.pdf",
                            test::tinyPdf({{"0 0 595.28 841.89", {}, {}, square(100, 100, 300, 841.89), {}},
                                           {"0 0 595.28 841.89", {}, {}, "0.5 g 50 50 400 600 re f", {}},
                                           {"0 0 595.28 841.89", {}, {}, square(200, 300, 100, 841.89), {}}}));
    const int last = static_cast<int>(Coarseness::ladder.size()) - 1;
    for (const int workers : workerCounts) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PdfDocument pdf(path);
        RenderOptions options;
        options.pageBudget = 1;
        JobOnTestPrinter run(workers, options);
        run.print(pdf);
        int pages = 0;
        for (const std::string& line : run.logs) {
            if (line.rfind("job: page ", 0) != 0) continue;
            ++pages;
            EXPECT_NE(line.find(" step " + std::to_string(last) + " "), std::string::npos) << line;
        }
        EXPECT_GE(pages, 1);
    }
}

TEST(PdfPrint, AFittedPageIsItsFittedDrawingAtEveryToneAndStep) {
    // A page fitted for ink at its edges, darker or lighter (strokes weighed across rows, so gathered
    // whole) and over a budget (halftoned again, coarser): the stream is that of the page source's
    // drawing at its fitted place, toned and compressed as any placed page is, drawn by a copy band by
    // band or by the document on every core.
    const std::string path =
        test::writeTempFile("print-fitted.pdf",
                            test::tinyPdf({{"0 0 595.28 841.89",
                                            {},
                                            {},
                                            "0 g 0 821.89 595.28 20 re f 0.4 g 60 80 300 500 re f " +
                                                square(100, 100, 100, 841.89) + "BT /F1 28 Tf 90 500 Td (Fitted) Tj ET",
                                            {}}}));
    struct Case {
        int64_t darkness;
        int64_t budget;
    };
    for (const Case c : {Case{3, RenderOptions::defaultPageBudget}, Case{-2, RenderOptions::defaultPageBudget},
                         Case{0, 60000}, Case{2, 60000}}) {
        SCOPED_TRACE("darkness " + std::to_string(c.darkness) + " budget " + std::to_string(c.budget));
        PdfDocument pdf(path);
        RenderOptions options(c.darkness, true, 5.0);
        options.pageBudget = c.budget;
        const PageRenderer::Compressed expected = PageRenderer::compress(
            fittedDrawing(pdf, 0, CaptPage::A4), Tone(c.darkness, Tone::defaultWhitePoint), c.budget);
        const std::unique_ptr<PageDocument> copy = pdf.openCopy();
        for (PageDocument* drawer : {static_cast<PageDocument*>(&pdf), copy.get()}) {
            const RenderedPage got = PageRenderer(options).render(*drawer, 0);
            EXPECT_EQ(got.mode, PlaceMode::fit);
            EXPECT_EQ(got.step, expected.step);
            EXPECT_TRUE(got.data.compressed == expected.data.compressed);
        }
        if (c.budget < RenderOptions::defaultPageBudget) {
            EXPECT_GT(expected.step, 0);
        }
    }
}

TEST(PdfPrint, APdfPageThatCannotBeDrawnFailsTheJobWithItsText) {
    // Page 2 is too large to draw at 600 dpi.
    const std::string path =
        test::writeTempFile("print-too-large.pdf",
                            test::tinyPdf({{"0 0 595.28 841.89", {}, {}, "0 g 100 100 50 50 re f", {}},
                                           {"0 0 2500 2500", {}, {}, "0 g 10 10 50 50 re f", {}}}));
    for (const int workers : workerCounts) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PdfDocument pdf(path);
        JobOnTestPrinter run(workers);
        const JobResult r = run.print(pdf);
        EXPECT_EQ(r.outcome, CaptOutcome::failed);
        EXPECT_EQ(r.failure, CaptFailure::pageUnavailable);
        EXPECT_EQ(r.detail, "page 2 cannot be rendered: page 2 cannot be drawn (20833 x 20833 px)");
        EXPECT_TRUE(r.renderFailed);
        EXPECT_LE(r.pagesDone, 1);
        EXPECT_LE(run.printer.printed().size(), 1u);
    }
}

TEST(PdfPrint, ACancelEndsAJobWhosePagesAreBeingDrawnAhead) {
    // Page 2 would take minutes to read; pages 3 and 4 are plain, drawn ahead beside it.
    const std::string plain = square(100, 100, 100, 841.89);
    const std::string path = test::writeTempFile("print-cancel-ahead.pdf",
                                                 test::tinyPdf({{"0 0 595.28 841.89", {}, {}, plain, {}},
                                                                {"0 0 595.28 841.89", {}, {}, "/Fm6 Do", {}},
                                                                {"0 0 595.28 841.89", {}, {}, plain, {}},
                                                                {"0 0 595.28 841.89", {}, {}, plain, {}}},
                                                               test::nestedForms(test::tenStrokes(), 7)));
    for (const int workers : {1, 2, 8}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        PdfDocument pdf(path);
        JobOnTestPrinter run(workers);
        CancelFlag& cancel = run.cancel;
        // The person cancels from another thread once the first page is on its way, while the
        // job waits for page 2.
        std::promise<void> firstSent;
        bool told = false;
        std::thread person([&, sent = firstSent.get_future()]() mutable {
            sent.wait();
            cancel.cancel();
        });
        const JobResult r = run.print(pdf, [&](const JobProgress& p) {
            if (p.pagesSent >= 1 && !told) {
                told = true;
                firstSent.set_value();
            }
        });
        if (!told) firstSent.set_value();
        person.join();
        EXPECT_EQ(r.outcome, CaptOutcome::canceled) << r.detail;
        EXPECT_FALSE(r.renderFailed);
        EXPECT_LE(r.pagesDone, 1);
        EXPECT_LE(run.printer.printed().size(), 1u);
        EXPECT_TRUE(run.printer.violations().empty()) << run.printer.violations().front();
    }
}

} // namespace
} // namespace orlix
