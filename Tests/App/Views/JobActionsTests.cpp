// The jobs panel's actions end to end, through the real model and print service on the test printer:
// a job held for paper turns the jobs badge amber, its group shows attention with the hint and its row
// is amber, and Cancel ends it; a link lost mid-job offers "Continue from page n+1", which prints only
// the remaining pages; Dismiss takes a failed job out; and a failed job's notice opens the jobs panel
// at its printer, whose block glows and fades on the frame clock.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>

#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/HeaderButton.hpp"
#include "App/ContentView/PanelLayer.hpp"
#include "App/Overlays/GroupHeader.hpp"
#include "App/Overlays/JobRows.hpp"
#include "App/Overlays/JobsPanel.hpp"
#include "App/Overlays/NoticePanel.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

class JobActions : public ViewsTest {
protected:
    // A PDF of `pages` pages, each with a bar 10 points lower than the page before, submitted to `number`.
    JobRecord printPages(std::int64_t number, const std::string& name, int pages) {
        clock_->advance(1.0);
        std::vector<test::TinyPage> list;
        for (int k = 1; k <= pages; ++k) {
            test::TinyPage page;
            page.mediaBox = "0 0 200 200";
            page.content = "0 0 0 rg 20 " + std::to_string(160 - 10 * k) + " 160 10 re f";
            list.push_back(page);
        }
        const std::string path = AppPaths::incomingDir() + "/" + name + ".pdf";
        std::ofstream(path, std::ios::binary) << test::tinyPdf(list);
        return model_->service()->submit(path, name, number, 1);
    }

    void scriptLink(const std::string& serial, const LinkFault& fault) {
        testPorts_->inspect(serial, [&](test::TestPorts::Unit& u) {
            u.printer.script(fault);
            return 0;
        });
    }

    JobRecord record(const std::string& id) { return model_->service()->jobs->get(id).value(); }

    void press(const char* name) { click(content_->header()->findChild<QAbstractButton*>(name)); }

    JobsPanel* jobsPanel() { return qobject_cast<JobsPanel*>(content_->panelLayer()->panel()); }

    template <class Row>
    Row* rowOf(const std::string& id) {
        JobsPanel* panel = jobsPanel();
        return panel ? panel->findChild<Row*>(QString::fromStdString("job-" + id)) : nullptr;
    }

    // The printed pages of a printer, copied under the ports' lock.
    std::vector<PrintedPage> printedOn(const std::string& serial) {
        return testPorts_->inspect(serial, [](test::TestPorts::Unit& u) { return u.printer.printed(); });
    }
};

// The first raster row with ink.
std::int64_t firstInk(const PrintedPage& page) {
    for (std::int64_t row = 0; row < page.lines; ++row) {
        for (std::int64_t b = 0; b < page.lineSize; ++b)
            if (page.raster[static_cast<std::size_t>(row * page.lineSize + b)] != 0) return row;
    }
    return -1;
}

} // namespace

TEST_F(JobActions, PaperOutHoldsTheJobAndCancelEndsIt) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    printer(2, "CD34", "Shelf");
    start();
    model_->select(model_->book()->all().at(1)); // the screens show the other printer
    ContentView& view = showWindow();
    testPorts_->script("AB12", FaultScript{PrinterFault::paperOut, 1});
    // The printer's clock runs as fast as the session waits, so a held job would give up within
    // milliseconds: a minute of printer time into the job (long after the paper ran out, long before the
    // session gives up) the link stops until the test opens the gate.
    auto gate = std::make_shared<Gate>();
    const GateOpener opener{gate};
    testPorts_->onNextOpen("AB12",
                           [gate](TestPrinterLink& link) { link.at(link.now() + 60.0, [gate] { gate->pass(); }); });
    const JobRecord job = printPages(1, "Letter", 2);
    ASSERT_TRUE(runUntil([&] {
        return record(job.id).state == JobState::held && record(job.id).stateKey == "state.paper";
    })) << rawValue(record(job.id).state)
        << " " << record(job.id).stateKey;
    ASSERT_TRUE(runUntil([&] { return view.header()->figures().jobsHand; }));

    // The jobs badge turns amber.
    HeaderButton* jobs = view.header()->jobsButton();
    EXPECT_EQ(jobs->count(), 1);
    const QRect badge = jobs->badgeRect().translated(jobs->pos());
    const QRgb amber = colourAt(grabbed(*view.header()), {badge.center().x(), badge.top() + 3});
    EXPECT_TRUE(nearColour(amber, Zavren::busy.rgb(), 6)) << hexOf(amber);

    press("jobs");
    ASSERT_NE(jobsPanel(), nullptr);
    GroupBlock* block = jobsPanel()->block(1);
    ASSERT_NE(block, nullptr);
    GroupHeader* header = block->header();
    EXPECT_EQ(header->dot(), Zavren::busy);
    EXPECT_TRUE(header->viewing().isEmpty()) << "not the printer on show";
    EXPECT_FALSE(header->title()->isHidden());
    EXPECT_EQ(header->title()->text(), QStringLiteral("Out of paper"));
    EXPECT_EQ(header->title()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(header->title()->palette().color(QPalette::WindowText), Zavren::amberText);
    EXPECT_FALSE(header->hint()->isHidden());
    EXPECT_EQ(header->hint()->text(), QStringLiteral("Load paper into the tray, then press the key on the printer."));
    JobRow* row = rowOf<JobRow>(job.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->statusText()->color(), Zavren::amberText);
    EXPECT_TRUE(row->statusText()->text().startsWith(QStringLiteral("Out of paper")));

    // Cancel goes to the service; the row goes once the job is stored as canceled.
    ASSERT_TRUE(gate->reached());
    click(row->cancelButton());
    EXPECT_NE(rowOf<JobRow>(job.id), nullptr) << "the row stays until the service ends the job";
    gate->open();
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::canceled; })) << rawValue(record(job.id).state);
    ASSERT_TRUE(runUntil([&] { return rowOf<JobRow>(job.id) == nullptr && view.header()->figures().jobsCount == 0; }));
    EXPECT_EQ(record(job.id).messageKey, "job.canceled");
    EXPECT_FALSE(view.header()->jobsButton()->badge()->isVisible());
    auto* empty = jobsPanel()->content()->findChild<QLabel*>("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No jobs waiting."));
}

TEST_F(JobActions, ALinkLostMidJobContinuesWithTheRemainingPagesAndDismissTakesAFailureOut) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    ContentView& view = showWindow();
    // The cable is pulled four printer seconds into the job, a few sheets in; put back after the failure.
    pullCableDuringNextJob("AB12", 4.0);
    const JobRecord job = printPages(1, "Ten pages", 10);
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::failed; })) << rawValue(record(job.id).state);
    const JobRecord failed = record(job.id);
    ASSERT_EQ(failed.messageKey, "job.linklost");
    const std::int64_t n = failed.pagesPrinted;
    ASSERT_GT(n, 0);
    ASSERT_LT(n, 10);
    testPorts_->attach("AB12");
    model_->service()->tickUsb();
    // The printer may have put out a sheet the host never heard of; the job counts what it knows.
    const std::size_t before = printedOn("AB12").size();
    ASSERT_GE(before, static_cast<std::size_t>(n));

    press("jobs");
    ASSERT_TRUE(runUntil([&] { return rowOf<StoppedJobRow>(job.id) != nullptr; }));
    StoppedJobRow* stopped = rowOf<StoppedJobRow>(job.id);
    const QList<SmallButton*> buttons = stopped->buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Continue from page %1").arg(n + 1));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Print again"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Dismiss"));
    EXPECT_TRUE(stopped->detail()->text().contains(QStringLiteral("Connection lost while printing")));
    EXPECT_EQ(stopped->detail()->toolTip(), QString::fromStdString(failed.message));

    // Continue: queued again from page n + 1, and only the remaining pages come out.
    click(buttons[0]);
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::printed; }, std::chrono::seconds(60)))
        << rawValue(record(job.id).state) << " attempts " << record(job.id).attempts << " " << record(job.id).messageKey
        << " " << record(job.id).message;
    EXPECT_EQ(record(job.id).startAt, n);
    const std::vector<PrintedPage> pages = printedOn("AB12");
    ASSERT_EQ(pages.size(), before + static_cast<std::size_t>(10 - n)) << "only pages " << n + 1 << " to 10 again";
    // Page k's bar lies 10 points (83.3 rows at 600 dpi) lower than page 1's by k − 1 steps.
    const double step = 10.0 * 600.0 / 72.0;
    const std::int64_t top1 = firstInk(pages[0]);
    for (std::size_t i = before; i < pages.size(); ++i) {
        const double page = static_cast<double>(n) + static_cast<double>(i - before) + 1;
        EXPECT_NEAR(static_cast<double>(firstInk(pages[i]) - top1), (page - 1) * step, 2.0)
            << "sheet " << i + 1 << " is page " << page;
    }
    ASSERT_TRUE(runUntil([&] { return rowOf<StoppedJobRow>(job.id) == nullptr && rowOf<JobRow>(job.id) == nullptr; }));

    // A second failure, dismissed: gone from the panel, the count down.
    scriptLink("AB12", LinkFault{LinkFaultKind::readError, "", 1});
    const JobRecord other = printPages(1, "Three pages", 3);
    ASSERT_TRUE(runUntil([&] { return record(other.id).state == JobState::failed; }));
    ASSERT_TRUE(runUntil([&] { return rowOf<StoppedJobRow>(other.id) != nullptr; }));
    EXPECT_EQ(view.header()->figures().jobsCount, 1u);
    EXPECT_TRUE(view.header()->figures().jobsHand) << "a failed job needs a person";
    click(rowOf<StoppedJobRow>(other.id)->buttons().back());
    ASSERT_TRUE(runUntil([&] { return record(other.id).messageKey == "job.dismissed"; }));
    ASSERT_TRUE(runUntil([&] { return rowOf<StoppedJobRow>(other.id) == nullptr; }));
    EXPECT_EQ(view.header()->figures().jobsCount, 0u);
    EXPECT_FALSE(view.header()->jobsButton()->badge()->isVisible());
}

TEST_F(JobActions, AFailedJobsNoticeOpensItsPrinterWhoseBlockGlowsAndFades) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    printer(2, "CD34", "Shelf");
    start();
    ContentView& view = showWindow();
    // Enough jobs on the first printer that the second one's block starts below the panel's fold.
    testPorts_->detach("AB12");
    for (int i = 0; i < 9; ++i) printPages(1, "Waiting " + std::to_string(i), 1);
    scriptLink("CD34", LinkFault{LinkFaultKind::readError, "", 1});
    const JobRecord job = printPages(2, "Broken", 3);
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::failed; }));
    ASSERT_TRUE(runUntil([&] {
        for (const auto& n : model_->bell()->all())
            if (n.kind == NoticeKind::failed && n.state == NoticeState::open) return true;
        return false;
    }));

    const double t0 = 600'000'000.0;
    FrameClock::pin(t0);
    press("bell");
    auto* bellPanel = qobject_cast<NoticePanel*>(content_->panelLayer()->panel());
    ASSERT_NE(bellPanel, nullptr);
    BellRow* failedRow = nullptr;
    for (auto* r : bellPanel->findChildren<BellRow*>())
        if (r->notice().kind == NoticeKind::failed) failedRow = r;
    ASSERT_NE(failedRow, nullptr);
    click(failedRow, QPoint(60, 10));
    ASSERT_TRUE(runUntil([&] { return view.panel() == Panel::jobs && jobsPanel() != nullptr; }));
    EXPECT_EQ(view.reveal(), std::optional<std::string>("CD34"));
    JobsPanel* panel = jobsPanel();
    GroupBlock* block = panel->block(2);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(panel->block(1), nullptr);
    // Scrolled so the printer's block stands at the top, as far as the list scrolls.
    QScrollBar* bar = panel->scroll()->verticalScrollBar();
    ASSERT_TRUE(runUntil([&] { return panel->scrollTarget().has_value(); }));
    EXPECT_GT(*panel->scrollTarget(), 0);
    EXPECT_EQ(*panel->scrollTarget(), std::min(block->y(), bar->maximum()));
    ASSERT_TRUE(runUntil([&] { return bar->value() == *panel->scrollTarget(); }));
    EXPECT_EQ(block->mapTo(panel->scroll()->viewport(), QPoint(0, 0)).y(), block->y() - bar->value());

    // The glow: full for 0.4 s, amber at 0.33 over the panel's white, then fading linearly to nothing
    // over 1.6 s.
    FrameClock::pin(t0 + 0.2);
    ASSERT_TRUE(runUntil([&] { return block->glow() == 1.0; })) << block->glow();
    const QRgb glow = colourAt(grabbed(*block), {2, block->height() / 2});
    EXPECT_TRUE(nearColour(glow, overWhite(withOpacity(hexColor(0xFFE88A1A), 0.33)), 4)) << hexOf(glow);
    struct Moment {
        double after;
        double strength;
    };
    for (const Moment m : {Moment{0.39, 1.0}, Moment{1.2, 0.5}, Moment{1.6, 0.25}, Moment{2.1, 0.0}}) {
        FrameClock::pin(t0 + m.after);
        EXPECT_TRUE(runUntil([&] { return std::abs(block->glow() - m.strength) < 1e-6; }))
            << m.after << " s: " << block->glow();
    }
    EXPECT_EQ(panel->block(1)->glow(), 0.0) << "only the revealed block glows";
}
