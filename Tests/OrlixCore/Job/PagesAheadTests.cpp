// Pages drawn ahead by several workers: heavy pages (page-sized memory) are drawn by the steady
// workers only, light ones by every worker; a slow page does not stop the others drawing the pages
// after it while the finished ones are small; either way pages come out in order and complete.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "OrlixCore/Job/PageRenderer.hpp"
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
    int finished = 0;
};

// Blank A4 pages, some of them heavy. A light page after the first waits (20 seconds at most)
// until `wantAtOnce` pages are being drawn, or every page not yet finished is, so that the test
// sees whether workers may join. With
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
                drawing_->changed.wait_for(guard, std::chrono::seconds(20), [&] {
                    return drawing_->now >= wantAtOnce_ || drawing_->finished + drawing_->now >= pages_;
                });
            }
        }
        out = GrayImage::blank(4960, 7016);
        std::lock_guard guard(drawing_->lock);
        if (drawing_->mostBeforeAnyDone < 0) drawing_->mostBeforeAnyDone = drawing_->most;
        --drawing_->now;
        ++drawing_->finished;
        drawing_->changed.notify_all();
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

// Blank A5 pages, handed over in bands; the first is drawn only once the test opens the gate (20
// seconds at most). The pages started are noted.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::set<int64_t> started;
};

class SlowFirstPage : public PageDocument {
public:
    SlowFirstPage(int64_t pages, std::shared_ptr<Gate> gate) : pages_(pages), gate_(std::move(gate)) {}

    int64_t pageCount() const override { return pages_; }
    PageSizePt pageSizePt(int64_t) const override { return PageSizePt{419.53, 595.28}; }
    GrayImage renderGray(int64_t index, double) override {
        started(index);
        return GrayImage::blank(width, height);
    }
    bool renderGrayBands(int64_t index, double, GrayBandSink& sink) override {
        if (!sink.begin(width, height, false)) return false;
        started(index);
        const GrayImage band = GrayImage::blank(width, 256);
        for (int64_t top = 0; top < height; top += band.height) {
            if (!sink.band(top + band.height <= height ? band : GrayImage::blank(width, height - top), top))
                return false;
        }
        return true;
    }
    std::unique_ptr<PageDocument> openCopy() const override { return std::make_unique<SlowFirstPage>(pages_, gate_); }
    bool pageLooksLight(int64_t) override { return true; }

private:
    static constexpr int64_t width = 3496, height = 4960;

    void started(int64_t index) {
        std::unique_lock guard(gate_->lock);
        gate_->started.insert(index);
        gate_->changed.notify_all();
        if (index == 0) gate_->changed.wait_for(guard, std::chrono::seconds(20), [&] { return gate_->open; });
    }

    int64_t pages_;
    std::shared_ptr<Gate> gate_;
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

TEST(PagesAhead, ASlowPageLeavesTheOthersDrawingWhileTheFinishedPagesAreSmall) {
    // Two workers, a look-ahead of four: one worker is held in page 0, the other draws the pages
    // after it one at a time, past the look-ahead while the pages it finished hold fewer bytes than
    // allowed, and never farther than farthestAhead from page 0.
    auto probe = std::make_shared<Gate>();
    probe->open = true;
    SlowFirstPage plain(1, probe);
    const int64_t pageBytes = int64_t(PageRenderer().render(plain, 0).data.compressed.size());
    ASSERT_GT(pageBytes, 0);
    struct Case {
        const char* name;
        int64_t held;     // bytes the finished pages may hold before no page past the look-ahead starts
        int64_t lastPage; // the last page started while page 0 is drawn
    };
    const Case cases[] = {
        {"small pages: as far as the farthest page", PagesAhead::heldBytes, PagesAhead::farthestAhead - 1},
        // Pages 1-3 are the look-ahead; 4, 5 and 6 start with 3, 4 and 5 pages held (under 5.5).
        {"large pages: until they hold the bytes allowed", pageBytes * 11 / 2, 6},
        {"no bytes: the look-ahead only", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<Gate>();
        SlowFirstPage doc(PagesAhead::farthestAhead + 2, gate);
        CancelFlag cancel;
        PagesAhead ahead(doc, RenderOptions{}, 2, 4, cancel, 0, -1, c.held);
        ASSERT_TRUE(ahead.running());
        std::set<int64_t> expected;
        for (int64_t p = 0; p <= c.lastPage; ++p) expected.insert(p);
        {
            std::unique_lock guard(gate->lock);
            EXPECT_TRUE(gate->changed.wait_for(guard, std::chrono::seconds(20),
                                               [&] { return int64_t(gate->started.size()) >= c.lastPage + 1; }));
        }
        // Time for a page started too many to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        {
            std::lock_guard guard(gate->lock);
            EXPECT_EQ(gate->started, expected);
            gate->open = true;
        }
        gate->changed.notify_all();
        // Pages taken, the others follow: all of them come out, in order and complete.
        for (int64_t p = 0; p < doc.pageCount(); ++p) {
            const RenderedPage page = ahead.take(p);
            EXPECT_EQ(int64_t(page.data.compressed.size()), pageBytes) << "page " << p;
        }
        std::lock_guard guard(gate->lock);
        EXPECT_EQ(int64_t(gate->started.size()), doc.pageCount());
    }
}
