// Which block the jobs panel brings in and glows: a lower-case reveal finds the upper-case serial, a
// reveal that matches nothing changes nothing, an empty reveal scrolls to a printer without a serial
// but tints nothing, and only a change of reveal (not a redraw) brings a printer in again. Blocks and
// rows are kept by key across redraws; the viewed printer shows "(on show)" and no hint.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>

#include "App/Overlays/GroupHeader.hpp"
#include "App/Overlays/JobRows.hpp"
#include "App/Overlays/JobsPanel.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

class JobsPanelReveal : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        makeViewsModel();
        model_->book()->put(1, "Desk", "AB12");
        model_->book()->put(2, "Shelf", "CD34");
        model_->book()->put(3, "Spare", "");
    }

    static JobGroup group(std::int64_t number, const std::string& serial, int jobs, HeroKind kind = HeroKind::ready) {
        JobGroup g;
        g.printer = PrinterEntry{number, "Printer " + std::to_string(number), serial, Date{0}};
        g.state.kind = kind;
        g.state.titleKey = kind == HeroKind::attention ? "state.jam" : "state.ready";
        if (kind == HeroKind::attention) g.state.hintKey = "hint.jam";
        for (int i = 0; i < jobs; ++i) {
            JobRecord j;
            j.id = std::to_string(number) + "-" + std::to_string(i);
            j.name = "Job " + j.id;
            j.printer = number;
            j.state = JobState::queued;
            g.jobs.push_back(j);
        }
        return g;
    }

    std::vector<JobGroup> groups() {
        return {group(1, "AB12", 6, HeroKind::attention), group(2, "CD34", 6, HeroKind::attention), group(3, "", 6)};
    }
};

} // namespace

TEST_F(JobsPanelReveal, RevealRules) {
    struct Case {
        const char* what;
        std::optional<std::string> reveal;
        std::optional<std::int64_t> scrolledTo; // the block brought to the top
        std::optional<std::int64_t> glowing;
    };
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"lower case", std::string("cd34"), 2, 2},
        {"no such printer", std::string("ZZ99"), std::nullopt, std::nullopt},
        {"empty", std::string(""), 3, std::nullopt},
    };
    for (const auto& c : cases) {
        JobsPanel panel(*model_);
        panel.show(groups(), 460, 474, c.reveal);
        panel.QWidget::show();
        settle();
        if (c.scrolledTo) {
            ASSERT_TRUE(runUntil([&] { return panel.scrollTarget().has_value(); })) << c.what;
            const int top = panel.block(*c.scrolledTo)->y();
            EXPECT_EQ(*panel.scrollTarget(), std::min(top, panel.scroll()->verticalScrollBar()->maximum())) << c.what;
            EXPECT_GT(*panel.scrollTarget(), 0) << c.what;
        } else {
            EXPECT_FALSE(panel.scrollTarget().has_value()) << c.what;
        }
        for (std::int64_t n = 1; n <= 3; ++n)
            EXPECT_EQ(panel.block(n)->glow(), c.glowing == n ? 1.0 : 0.0) << c.what << " block " << n;
    }
}

TEST_F(JobsPanelReveal, OnlyAChangeOfRevealBringsInAgain) {
    const double t0 = 600'000'000.0;
    FrameClock::pin(t0);
    JobsPanel panel(*model_);
    panel.show(groups(), 460, 474, std::string("AB12"));
    panel.QWidget::show();
    settle();
    GroupBlock* first = panel.block(1);
    EXPECT_NEAR(panel.flash(t0 + 1.2), 0.5, 1e-6);
    // A redraw with the same reveal keeps the fade, and the same blocks and rows.
    QWidget* row = first->row("1-0");
    FrameClock::pin(t0 + 1.0);
    panel.show(groups(), 460, 474, std::string("AB12"));
    settle();
    EXPECT_NEAR(panel.flash(t0 + 1.2), 0.5, 1e-6);
    EXPECT_EQ(panel.block(1), first);
    EXPECT_EQ(first->row("1-0"), row);
    // Another printer: a new bring-in at t0 + 1, its block glows, the old one no longer.
    panel.show(groups(), 460, 474, std::string("CD34"));
    settle();
    EXPECT_EQ(panel.flash(t0 + 1.2), 1.0);
    EXPECT_NEAR(panel.flash(t0 + 1.0 + 0.4 + 0.8), 0.5, 1e-6);
    EXPECT_EQ(panel.block(1)->glow(), 0.0);
    EXPECT_EQ(panel.block(2)->glow(), 1.0);
}

TEST_F(JobsPanelReveal, ViewedPrinterAndRowOrder) {
    model_->select(model_->book()->all().at(0));
    JobsPanel panel(*model_);
    std::vector<JobGroup> list = groups();
    panel.show(list, 460, 474, std::nullopt);
    panel.QWidget::show();
    settle();
    GroupHeader* viewed = panel.block(1)->header();
    GroupHeader* other = panel.block(2)->header();
    EXPECT_EQ(viewed->viewing(), QStringLiteral("on show"));
    EXPECT_TRUE(viewed->hint()->isHidden()) << "never the hint on the printer on show";
    EXPECT_FALSE(viewed->title()->isHidden());
    EXPECT_TRUE(other->viewing().isEmpty());
    EXPECT_FALSE(other->hint()->isHidden());
    EXPECT_EQ(other->count(), QStringLiteral("6 jobs"));
    GroupHeader* ready = panel.block(3)->header();
    EXPECT_TRUE(ready->title()->isHidden()) << "a ready printer shows neither title nor hint";
    EXPECT_TRUE(ready->hint()->isHidden());
    EXPECT_EQ(ready->dot(), Zavren::good);

    // A job that ended changes its row's kind; the others keep theirs, in the new order.
    QWidget* kept = panel.block(2)->row("2-1");
    list[1].jobs[0].state = JobState::failed;
    std::swap(list[1].jobs[1], list[1].jobs[2]);
    list[1].jobs.pop_back();
    panel.show(list, 460, 474, std::nullopt);
    settle();
    EXPECT_NE(qobject_cast<StoppedJobRow*>(panel.block(2)->row("2-0")), nullptr);
    EXPECT_EQ(panel.block(2)->row("2-1"), kept);
    EXPECT_EQ(panel.block(2)->order(), (std::vector<std::string>{"2-0", "2-2", "2-1", "2-3", "2-4"}));
    EXPECT_EQ(panel.block(2)->header()->count(), QStringLiteral("5 jobs"));
    list.resize(1);
    list[0].jobs.resize(1);
    panel.show(list, 460, 474, std::nullopt);
    settle();
    EXPECT_EQ(panel.block(2), nullptr);
    EXPECT_EQ(panel.block(1)->header()->count(), QStringLiteral("1 job"));
    EXPECT_LT(panel.height(), 474) << "a short list, a short panel";
}
