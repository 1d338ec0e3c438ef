// Pages stopped while they are drawn: the job hands its cancel to the document, so a cancel raised
// while a page draws ends the job canceled (not failed); a page beyond the drawing limits fails the
// job with its own plain text, numbered as the job counts.
#include <gtest/gtest.h>

#include <set>

#include "OrlixCore/Job/CopiesDocument.hpp"
#include "OrlixCore/Job/PageLimits.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// Box pages, some of them heavy: a heavy page raises the job's cancel while it draws (as the person
// would, from another thread) and stops when the cancel reaches it through the watch; a page listed
// in `tooComplex` is beyond the limits.
class HeavyDocument : public BoxDocument {
public:
    using BoxDocument::BoxDocument;

    std::set<int64_t> canceledWhileDrawn;
    std::set<int64_t> tooComplex;
    std::function<void()> raiseCancel;
    const CancelFlag* watched = nullptr; // the flag the job handed in, while it does

    void watchCancel(const CancelFlag* cancel) override { watched = cancel; }

    void renderGrayInto(int64_t index, double dpi, GrayImage& out) override {
        if (tooComplex.count(index)) throw PageTooComplex(index);
        if (canceledWhileDrawn.count(index)) {
            bool stopped = false;
            CancelFlag::Watch watch;
            if (watched) watch = watched->watch([&] { stopped = true; });
            raiseCancel();
            if (stopped) throw PageCanceled(index);
        }
        BoxDocument::renderGrayInto(index, dpi, out);
    }
};

std::vector<BoxPage> threePages() {
    return {BoxPage{595.28, 841.89, {{100, 100, 200, 200, 0}}}, BoxPage{595.28, 841.89, {{100, 300, 200, 400, 0}}},
            BoxPage{595.28, 841.89, {{100, 500, 200, 600, 0}}}};
}

} // namespace

TEST(PrintJobStop, ACancelRaisedWhileAPageDrawsEndsTheJobCanceled) {
    struct Case {
        const char* name;
        int64_t copies;
        int64_t startAt;
        int64_t heavy; // index in the inner document
    };
    const Case cases[] = {
        {"first page", 1, 0, 0},
        {"third page", 1, 0, 2},
        {"a copy, continued", 2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobBench b;
        auto doc = std::make_shared<HeavyDocument>(threePages());
        doc->canceledWhileDrawn = {c.heavy};
        doc->raiseCancel = [&] { b.cancel.cancel(); };
        CopiesDocument copies(doc, c.copies);
        const JobResult r = b.print(copies, c.startAt);

        EXPECT_EQ(r.outcome, CaptOutcome::canceled) << r.detail;
        EXPECT_EQ(r.failure, CaptFailure::none);
        EXPECT_FALSE(r.renderFailed);
        EXPECT_TRUE(r.detail.rfind("canceled", 0) == 0) << r.detail;
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
        EXPECT_TRUE(b.logged("capt: canceling"));
        EXPECT_EQ(doc->watched, nullptr) << "the job lets go of its flag when it ends";
    }
}

TEST(PrintJobStop, APageBeyondTheLimitsFailsTheJobWithItsOwnText) {
    struct Case {
        const char* name;
        int64_t copies;
        int64_t startAt;
        int64_t heavy;
        std::string detail;
        int64_t pagesBefore; // pages of the job before it
    };
    const Case cases[] = {
        {"first page", 1, 0, 0, "page 1 is too complex to print", 0},
        {"third page", 1, 0, 2, "page 3 is too complex to print", 2},
        {"a copy, continued: the job's page number", 2, 3, 1, "page 5 is too complex to print", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobBench b;
        auto doc = std::make_shared<HeavyDocument>(threePages());
        doc->tooComplex = {c.heavy};
        CopiesDocument copies(doc, c.copies);
        const JobResult r = b.print(copies, c.startAt);

        EXPECT_EQ(r.outcome, CaptOutcome::failed);
        EXPECT_EQ(r.failure, CaptFailure::pageUnavailable);
        EXPECT_EQ(r.detail, c.detail);
        EXPECT_TRUE(r.renderFailed);
        EXPECT_LE(r.pagesDone, c.startAt + c.pagesBefore);
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
    }
}
