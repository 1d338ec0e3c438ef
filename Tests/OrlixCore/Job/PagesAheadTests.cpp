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
};

// Blank A4 pages, some of them heavy. A light page after the first waits (20 seconds at most)
// until `wantAtOnce` pages are being drawn, so that the test sees whether workers may join.
class WeighedDocument : public PageDocument {
public:
    WeighedDocument(int64_t pages, std::set<int64_t> heavy, int wantAtOnce, std::shared_ptr<Drawing> drawing)
        : pages_(pages), heavy_(std::move(heavy)), wantAtOnce_(wantAtOnce), drawing_(std::move(drawing)) {}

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
            if (index > 0 && !heavy_.contains(index)) {
                drawing_->changed.wait_for(guard, std::chrono::seconds(20),
                                           [&] { return drawing_->now >= wantAtOnce_; });
            }
        }
        out = GrayImage::blank(4960, 7016);
        std::lock_guard guard(drawing_->lock);
        --drawing_->now;
        last_ = index;
    }
    std::unique_ptr<PageDocument> openCopy() const override {
        return std::make_unique<WeighedDocument>(pages_, heavy_, wantAtOnce_, drawing_);
    }
    bool lastPageHeavy() const override { return heavy_.contains(last_); }

private:
    int64_t pages_;
    std::set<int64_t> heavy_;
    int wantAtOnce_;
    std::shared_ptr<Drawing> drawing_;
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
    auto drawing = std::make_shared<Drawing>();
    std::set<int64_t> all;
    for (int64_t p = 0; p < 12; ++p) all.insert(p);
    WeighedDocument doc(12, all, 0, drawing);
    takeAll(doc, 6);
    EXPECT_LE(drawing->most, PagesAhead::steadyWorkers);
}

TEST(PagesAhead, LightPagesAreDrawnByEveryWorker) {
    // After the first light page is done, all four workers draw: the light pages wait for four at once.
    auto drawing = std::make_shared<Drawing>();
    WeighedDocument doc(12, {}, 4, drawing);
    takeAll(doc, 4);
    EXPECT_EQ(drawing->most, 4);
}
