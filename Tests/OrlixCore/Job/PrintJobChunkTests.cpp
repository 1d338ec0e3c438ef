// How a print job cuts a document into printer jobs and counts over the whole document: long
// documents, start pages, empty documents, pages that cannot be rendered, and endings that come
// from the session. Pages come from a render hook as small numbered rasters, so every page the
// test printer decodes names the document page it was.
#include <gtest/gtest.h>

#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// The document pages the printer put out, in order, read back from the decoded rasters.
std::vector<int64_t> pagesOut(const TestPrinter& printer) {
    std::vector<int64_t> out;
    for (const PrintedPage& p : printer.printed()) out.push_back(pageNumberOf(p.raster));
    return out;
}

std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> out;
    for (int64_t p = from; p < to; ++p) out.push_back(p);
    return out;
}

} // namespace

TEST(PrintJobChunks, LongDocumentsRunInPrinterJobsOfAtMost255Pages) {
    struct Case {
        int64_t pages;
        int64_t startAt;
        std::vector<int> sessions; // pages of each printer job
    };
    const Case cases[] = {
        {600, 0, {255, 255, 90}}, {600, 300, {255, 45}}, {255, 0, {255}},
        {256, 0, {255, 1}},       {3, -5, {3}}, // a negative start is the first page
        {600, 599, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages from " + std::to_string(c.startAt));
        JobBench b;
        std::vector<int64_t> asked;
        b.job.render = numberedPages(asked);
        CountingDocument doc(c.pages);
        const JobResult r = b.print(doc, c.startAt);

        const int64_t first = std::max<int64_t>(c.startAt, 0);
        EXPECT_EQ(r,
                  (JobResult{CaptOutcome::printed, CaptFailure::none, c.pages, c.pages, 0xFF, false,
                             std::to_string(c.pages) + " page(s) printed", false}));
        EXPECT_EQ(b.sessions, static_cast<int>(c.sessions.size()));
        EXPECT_EQ(b.sessionPages, c.sessions);
        EXPECT_EQ(b.printer.jobsClosed(), static_cast<int>(c.sessions.size()));
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
        // Every page from the start page on came out once, in order, and was rendered once.
        EXPECT_EQ(pagesOut(b.printer), range(first, c.pages));
        EXPECT_EQ(asked, range(first, c.pages));

        // Reports count over the whole document and never run backwards.
        ASSERT_FALSE(b.reports.empty());
        int64_t lastDone = first;
        for (const JobProgress& p : b.reports) {
            EXPECT_EQ(p.pages, c.pages);
            EXPECT_GE(p.pagesSent, first);
            EXPECT_LE(p.pagesSent, c.pages);
            EXPECT_GE(p.pagesDone, lastDone);
            EXPECT_LE(p.pagesDone, p.pagesSent);
            lastDone = p.pagesDone;
        }
        EXPECT_EQ(b.reports.back().pagesDone, c.pages);
    }
}

TEST(PrintJobChunks, ReportsOfLaterPrinterJobsIncludeTheEarlierPages) {
    JobBench b;
    std::vector<int64_t> asked;
    b.job.render = numberedPages(asked);
    CountingDocument doc(600);
    ASSERT_EQ(b.print(doc, 300).outcome, CaptOutcome::printed);
    // The second printer job (pages 556 to 600) starts reporting at 555 pages done.
    const auto second =
        std::find_if(b.reports.begin(), b.reports.end(), [](const JobProgress& p) { return p.pagesSent > 555; });
    ASSERT_NE(second, b.reports.end());
    EXPECT_EQ(second->pagesDone, 555);
    // And the session's own count (1 to 45) never shows through.
    for (const JobProgress& p : b.reports) EXPECT_GE(p.pagesDone, 300);
}

TEST(PrintJobChunks, StartAtOrBeyondTheEndPrintsNothingAndSucceeds) {
    for (int64_t start : {3, 4, 1000}) {
        JobBench b;
        std::vector<int64_t> asked;
        b.job.render = numberedPages(asked);
        CountingDocument doc(3);
        const JobResult r = b.print(doc, start);
        EXPECT_EQ(r,
                  (JobResult{CaptOutcome::printed, CaptFailure::none, 3, 3, 0xFF, false, "3 page(s) printed", false}));
        EXPECT_EQ(b.sessions, 0);
        EXPECT_TRUE(b.printer.transcript().empty());
        EXPECT_TRUE(asked.empty());
    }
}

TEST(PrintJobChunks, AnEmptyDocumentFailsWithoutTouchingTheLink) {
    JobBench b;
    std::vector<int64_t> asked;
    b.job.render = numberedPages(asked);
    CountingDocument doc(0);
    const JobResult r = b.print(doc, 0);
    EXPECT_EQ(
        r, (JobResult{CaptOutcome::failed, CaptFailure::none, 0, 0, 0xFF, false, "the document has no pages", true}));
    EXPECT_EQ(b.sessions, 0);
    EXPECT_TRUE(b.printer.transcript().empty());
    EXPECT_TRUE(b.reports.empty());
}

TEST(PrintJobChunks, APageThatCannotBeRenderedEndsTheJob) {
    struct Case {
        int64_t pages;
        int64_t failing; // from 0
    };
    for (const Case c : {Case{3, 0}, Case{3, 2}, Case{300, 257}}) {
        SCOPED_TRACE(c.failing);
        JobBench b;
        std::vector<int64_t> asked;
        const PrintJob::RenderFn pages = numberedPages(asked);
        b.job.render = [&](PageDocument& d, int64_t p) {
            if (p == c.failing) throw std::runtime_error("the page's content stream is damaged");
            return pages(d, p);
        };
        CountingDocument doc(c.pages);
        const JobResult r = b.print(doc, 0);
        EXPECT_EQ(r.outcome, CaptOutcome::failed);
        EXPECT_EQ(r.failure, CaptFailure::pageUnavailable);
        EXPECT_EQ(r.detail,
                  "page " + std::to_string(c.failing + 1) +
                      " cannot be rendered: the page's content stream is damaged");
        EXPECT_TRUE(r.renderFailed);
        EXPECT_EQ(r.pages, c.pages);
        EXPECT_EQ(r.serviceUnit, 0xFF);
        // Counted from the document's first page: never beyond the failing page, never below the
        // printer jobs that finished.
        EXPECT_LE(r.pagesDone, c.failing);
        EXPECT_GE(r.pagesDone, c.failing / 255 * 255);
        // No page after the failing one was printed.
        for (int64_t p : pagesOut(b.printer)) EXPECT_LT(p, c.failing);
        EXPECT_EQ(b.sessions, static_cast<int>(c.failing / 255 + 1));
    }
}

TEST(PrintJobChunks, EndingsOfTheSessionArePassedOnCountedFromTheFirstPage) {
    // A cancel during the second printer job: the first printer job's pages count as done.
    JobBench b;
    std::vector<int64_t> asked;
    b.job.render = numberedPages(asked);
    b.job.render = [&, pages = numberedPages(asked)](PageDocument& d, int64_t p) {
        if (p == 260) b.cancel.cancel();
        return pages(d, p);
    };
    CountingDocument doc(400);
    const JobResult r = b.print(doc, 0);
    EXPECT_EQ(r.outcome, CaptOutcome::canceled);
    EXPECT_EQ(r.failure, CaptFailure::none);
    EXPECT_FALSE(r.renderFailed);
    EXPECT_EQ(r.pages, 400);
    EXPECT_GE(r.pagesDone, 255);
    EXPECT_LE(r.pagesDone, 261);
    EXPECT_EQ(b.sessions, 2);
    EXPECT_FALSE(r.detail.empty());
}

TEST(PrintJobChunks, AFaultThatEndsTheSessionCarriesItsUnit) {
    JobBench b;
    std::vector<int64_t> asked;
    b.job.render = numberedPages(asked);
    b.printer.script(FaultScript{PrinterFault::serviceError, 2, 0, std::numeric_limits<double>::infinity(), 1});
    CountingDocument doc(5);
    const JobResult r = b.print(doc, 0);
    EXPECT_EQ(r.outcome, CaptOutcome::serviceError);
    EXPECT_EQ(r.serviceUnit, 1);
    EXPECT_FALSE(r.renderFailed);
    EXPECT_EQ(r.pages, 5);
    EXPECT_LE(r.pagesDone, 2);
    EXPECT_EQ(b.sessions, 1);
}

TEST(PrintJobChunks, AnotherSizeFromAnyPageMarksTheResult) {
    JobBench b;
    std::vector<int64_t> asked;
    b.job.render = numberedPagesChanged(asked, [](RenderedPage& page, int64_t p) { page.otherSize = p == 1; });
    CountingDocument doc(3);
    const JobResult r = b.print(doc, 0);
    EXPECT_EQ(r.outcome, CaptOutcome::printed);
    EXPECT_TRUE(r.otherSize);
}

TEST(PrintJobChunks, EveryPageIsLoggedInOneLine) {
    JobBench b;
    std::vector<int64_t> asked;
    // Say how each page was made, so every field of the line is exercised.
    b.job.render = numberedPagesChanged(asked, [](RenderedPage& page, int64_t p) {
        page.step = static_cast<int>(p % 4);
        page.mode = p % 2 ? PlaceMode::fit : PlaceMode::actual;
        page.data.page.paper = allPaperKinds[static_cast<size_t>(p % 5)];
    });
    CountingDocument doc(12);
    ASSERT_EQ(b.print(doc, 0).outcome, CaptOutcome::printed);
    const std::vector<std::string> lines = b.jobLines();
    ASSERT_EQ(lines.size(), 12u);
    const char* papers[] = {"A4", "A5", "B5", "Letter", "Legal"};
    for (int64_t p = 0; p < 12; ++p) {
        const size_t size = b.printer.received()[static_cast<size_t>(p)].size();
        EXPECT_EQ(lines[static_cast<size_t>(p)],
                  "job: page " + std::to_string(p + 1) + "/12 " + papers[p % 5] + " " + (p % 2 ? "fit" : "actual") +
                      " step " + std::to_string(p % 4) + " " + std::to_string(size) + " B");
    }
    EXPECT_EQ(lines[2].substr(0, 25), "job: page 3/12 B5 actual ");
}
