// The service on real PDF pages that would draw for minutes: the person's cancel and the quitting
// application's stop end such a page within moments, a page beyond the drawing limits fails its job
// with a plain text, and the printer prints the next job as usual.
#include <gtest/gtest.h>

#if ORLIX_SERVICE_PDF

#include <atomic>
#include <chrono>

#include "App/Pdf/PdfDocument.hpp"
#include "Tests/App/Pdf/HeavyPdf.hpp"
#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// A PDF page source that counts the pages it has begun to draw, so a test knows when one is under way.
class WatchedPdf : public PageDocument {
public:
    WatchedPdf(const std::string& path, const PageLimits& limits, std::atomic<int>& begun) : pdf_(path), begun_(begun) {
        pdf_.setLimits(limits);
    }
    int64_t pageCount() const override { return pdf_.pageCount(); }
    PageSizePt pageSizePt(int64_t index) const override { return pdf_.pageSizePt(index); }
    GrayImage renderGray(int64_t index, double dpi) override {
        ++begun_;
        return pdf_.renderGray(index, dpi);
    }
    void renderGrayInto(int64_t index, double dpi, GrayImage& out) override {
        ++begun_;
        pdf_.renderGrayInto(index, dpi, out);
    }
    void watchCancel(const CancelFlag* cancel) override { pdf_.watchCancel(cancel); }

private:
    PdfDocument pdf_;
    std::atomic<int>& begun_;
};

struct PdfRig : ServiceRig {
    std::atomic<int> begun{0};

    // `heavyLimits` hold for documents named "heavy.pdf"; every other document has the usual limits, so
    // a plain page on a slow machine is never the one that runs out of time.
    explicit PdfRig(const PageLimits& heavyLimits = {}) {
        service->renderOverride = nullptr;
        service->openDocument = [this, heavyLimits](const std::string& path) {
            const bool heavy = path.size() >= 10 && path.compare(path.size() - 10, 10, "/heavy.pdf") == 0;
            return std::make_shared<WatchedPdf>(path, heavy ? heavyLimits : PageLimits{}, begun);
        };
        printer(1, "SER1");
        start();
    }
    std::string pdf(const std::string& name, const std::string& bytes) {
        const std::string path = PrivateFiles::join(incoming, name);
        StoreTestFolder::write(path, bytes);
        return path;
    }
    // A plain A5 page: a square.
    std::string plain(const std::string& name) {
        return pdf(name, tinyPdf({{"0 0 419.53 595.28", {}, {}, "0 g 100 300 100 100 re f", {}}}));
    }
};

TEST(PrintServicePdfStop, CancelAndQuitEndAPageThatWouldDrawForMinutes) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "cancel");
        PdfRig rig;
        const JobRecord heavy = rig.submit(rig.pdf("heavy.pdf", manyStrokesPdf()), 1);
        ASSERT_TRUE(eventually([&] { return rig.begun >= 1; }, 60.0)) << "the page never began";
        std::this_thread::sleep_for(300ms); // well into the page
        ASSERT_EQ(rig.job(heavy.id).state, JobState::sending) << "the page is not that quick";

        const auto t0 = std::chrono::steady_clock::now();
        if (quit) {
            rig.service->stopAll();
            EXPECT_LT(secondsSince(t0), 3.0) << "within the stop's wait, with room to spare";
            EXPECT_EQ(rig.job(heavy.id).state, JobState::canceled);
        } else {
            rig.service->cancel(heavy.id);
            EXPECT_TRUE(rig.reaches(heavy.id, JobState::canceled, 30.0));
            EXPECT_LT(secondsSince(t0), 3.0);
        }
        const JobRecord ended = rig.job(heavy.id);
        EXPECT_EQ(ended.messageKey, "job.canceled");
        EXPECT_EQ(ended.pagesPrinted, 0);
        EXPECT_TRUE(rig.printed("SER1").empty());

        if (!quit) {
            const JobRecord next = rig.submit(rig.plain("next.pdf"), 1);
            EXPECT_TRUE(rig.reaches(next.id, JobState::printed, 60.0));
            EXPECT_EQ(rig.printed("SER1").size(), 1u);
        }
    }
}

TEST(PrintServicePdfStop, APageBeyondTheLimitsFailsItsJobAndTheNextJobPrints) {
    struct Case {
        const char* name;
        PageLimits limits; // for the heavy document
    };
    const Case cases[] = {
        {"time", {2s, int64_t(1) << 30}},
        {"memory", {5min, int64_t(64) << 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfRig rig(c.limits);
        const JobRecord heavy = rig.submit(rig.pdf("heavy.pdf", manyStrokesPdf()), 1);
        const JobRecord next = rig.submit(rig.plain("next.pdf"), 1);
        ASSERT_TRUE(rig.reaches(heavy.id, JobState::failed, 60.0));
        const JobRecord failed = rig.job(heavy.id);
        EXPECT_EQ(failed.messageKey, "job.render");
        EXPECT_EQ(failed.message, "page 1 is too complex to print");
        EXPECT_EQ(failed.pagesPrinted, 0);

        ASSERT_TRUE(rig.reaches(next.id, JobState::printed, 60.0));
        EXPECT_EQ(rig.printed("SER1").size(), 1u);
    }
}

} // namespace
} // namespace orlix::test
#endif
