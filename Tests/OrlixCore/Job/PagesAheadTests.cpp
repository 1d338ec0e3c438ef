// Pages drawn ahead by several workers: heavy pages (page-sized memory) are drawn by the steady
// workers only, light ones by every worker; either way pages come out in order and complete.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "OrlixCore/Job/PagesAhead.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// What the copies of one document share: how many pages are being drawn at once.
struct Drawing {
    std::mutex lock;
    std::condition_variable changed;
    int now = 0;
    int most = 0;
    int mostBeforeAnyDone = -1; // `most` when the first page was finished
};

// Blank A4 pages, some of them heavy. A light page after the first waits (20 seconds at most)
// until `wantAtOnce` pages are being drawn, so that the test sees whether workers may join. With
// `glance`, light pages look light before they are drawn, and the first page waits as well.
class WeighedDocument : public PageDocument {
public:
    WeighedDocument(int64_t pages, std::set<int64_t> heavy, int wantAtOnce, std::shared_ptr<Drawing> drawing,
                    bool glance = false)
        : pages_(pages),
          heavy_(std::move(heavy)),
          wantAtOnce_(wantAtOnce),
          drawing_(std::move(drawing)),
          glance_(glance) {}

    int64_t pageCount() const override { return pages_; }
    PageSizePt pageSizePt(int64_t) const override { return PageSizePt{595.28, 841.89}; }
    GrayImage renderGray(int64_t index, double dpi) override {
        GrayImage out;
        renderGrayInto(index, dpi, out);
        return out;
    }
    void renderGrayInto(int64_t index, double, GrayImage& out) override {
        {
            std::unique_lock guard(drawing_->lock);
            drawing_->most = std::max(drawing_->most, ++drawing_->now);
            drawing_->changed.notify_all();
            if ((index > 0 || glance_) && !heavy_.contains(index)) {
                drawing_->changed.wait_for(guard, std::chrono::seconds(20),
                                           [&] { return drawing_->now >= wantAtOnce_; });
            }
        }
        out = GrayImage::blank(4960, 7016);
        std::lock_guard guard(drawing_->lock);
        if (drawing_->mostBeforeAnyDone < 0) drawing_->mostBeforeAnyDone = drawing_->most;
        --drawing_->now;
        last_ = index;
    }
    std::unique_ptr<PageDocument> openCopy() const override {
        return std::make_unique<WeighedDocument>(pages_, heavy_, wantAtOnce_, drawing_, glance_);
    }
    bool lastPageHeavy() const override { return heavy_.contains(last_); }
    bool pageLooksLight(int64_t index) override { return glance_ && !heavy_.contains(index); }

private:
    int64_t pages_;
    std::set<int64_t> heavy_;
    int wantAtOnce_;
    std::shared_ptr<Drawing> drawing_;
    bool glance_;
    int64_t last_ = -1;
};

// Takes every page in order; the pages that come out are the document's, blank and complete.
void takeAll(PageDocument& doc, int workers) {
    CancelFlag cancel;
    PagesAhead ahead(doc, RenderOptions{}, workers, 2 * workers, cancel);
    ASSERT_TRUE(ahead.running());
    for (int64_t p = 0; p < doc.pageCount(); ++p) {
        const RenderedPage page = ahead.take(p);
        EXPECT_EQ(page.step, 0);
        EXPECT_FALSE(page.data.compressed.empty());
    }
}

} // namespace

TEST(PagesAhead, HeavyPagesAreDrawnByTheSteadyWorkersOnly) {
    std::set<int64_t> all;
    for (int64_t p = 0; p < 12; ++p) all.insert(p);
    for (const bool glance : {false, true}) {
        SCOPED_TRACE(glance ? "pages that look heavy" : "pages that cannot be judged at a glance");
        auto drawing = std::make_shared<Drawing>();
        WeighedDocument doc(12, all, 0, drawing, glance);
        takeAll(doc, 6);
        EXPECT_LE(drawing->most, PagesAhead::steadyWorkers);
    }
}

TEST(PagesAhead, AFirstPageThatLooksLightStartsEveryWorkerAtOnce) {
    // Every page, the first as well, waits until four are being drawn: only workers that start
    // before any page is finished get there.
    auto drawing = std::make_shared<Drawing>();
    WeighedDocument doc(12, {}, 4, drawing, true);
    takeAll(doc, 4);
    EXPECT_EQ(drawing->mostBeforeAnyDone, 4);
}

TEST(PagesAhead, LightPagesAreDrawnByEveryWorker) {
    // After the first light page is done, all four workers draw: the light pages wait for four at once.
    auto drawing = std::make_shared<Drawing>();
    WeighedDocument doc(12, {}, 4, drawing);
    takeAll(doc, 4);
    EXPECT_EQ(drawing->most, 4);
}
