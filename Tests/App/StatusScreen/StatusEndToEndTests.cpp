// The status tab end to end through the real model and print service on the test printer: a 10-page
// job printed slowly (each page takes a moment to draw) rises through "Printing n/10" with its bar
// filling; Cancel greys at once and the job ends canceled; a printer pulled out mid-job leaves the
// stopped card, whose Continue waits for the printer to be back and then prints only the rest;
// Dismiss brings the ready card back.
#include "StatusKit.hpp"

#include <chrono>
#include <thread>

#include "App/PrinterHero/PrinterHero.hpp"
#include "App/StatusScreen/HeroCard.hpp"
#include "App/StatusScreen/ProgressRow.hpp"
#include "App/StatusScreen/StatusScreen.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/ZavrenButton.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"

using namespace orlix;
using namespace orlix::views;

class StatusEndToEnd : public StatusTest {
protected:
    // A model whose pages each take `pageMs` of real time to draw, so a person could watch them.
    void slowModel(int pageMs) {
        makeViewsModel();
        model_->service()->renderOverride = [pageMs](PageDocument& document, std::int64_t index) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pageMs));
            return PageRenderer(RenderOptions{}).render(document, index);
        };
    }

    // A 10-page document submitted to printer 1.
    JobRecord tenPages(const std::string& name) {
        std::vector<test::TinyPage> pages;
        for (int i = 0; i < 10; ++i) {
            test::TinyPage page;
            page.mediaBox = "0 0 200 200";
            page.content = "0 0 0 rg 20 " + std::to_string(20 + 10 * i) + " 160 8 re f";
            pages.push_back(page);
        }
        const std::string path = AppPaths::incomingDir() + "/" + name + ".pdf";
        std::ofstream(path, std::ios::binary) << test::tinyPdf(pages);
        return model_->service()->submit(path, name, 1, 1);
    }

    JobRecord record(const std::string& id) { return model_->service()->jobs->get(id).value(); }
    std::size_t pagesReceived() {
        return testPorts_->inspect("AB12", [](test::TestPorts::Unit& u) { return u.printer.printed().size(); });
    }

    // The job page numbers of every page out, in order.
    std::string jobPages() {
        return testPorts_->inspect("AB12", [](test::TestPorts::Unit& u) {
            std::string out;
            for (const auto& p : u.printer.printed()) out += std::to_string(p.jobPage) + " ";
            return out;
        });
    }

    HeroCard& card() { return *content_->statusScreen()->card(); }
};

TEST_F(StatusEndToEnd, PrintingRisesCancelGreysAtOnce) {
    slowModel(120);
    printer(1, "AB12", "Desk");
    start();
    showWindow();
    const JobRecord job = tenPages("Ten pages");

    // The title rises through "Printing n/10"; at each count the bar's fill ends at that fraction.
    std::set<QString> titles;
    QString lastCount;
    std::vector<std::string> misfits;
    int fractionsSeen = 0;
    const auto lookAtBar = [&] {
        ProgressRow& row = *card().progress();
        const QString count = row.count()->text();
        // Only once the page count is known (before it the bar is full length and pale).
        if (!row.isVisible() || !row.count()->isVisible() || count == lastCount) return;
        lastCount = count;
        const int k = count.section('/', 0, 0).toInt();
        const QImage image = row.bar()->grab().toImage();
        const int edge = row.bar()->width() * k / 10;
        if (k >= 1 && qGreen(image.pixel(edge - 4, 5)) >= 170)
            misfits.push_back(count.toStdString() + ": no fill before");
        if (k <= 9 && qGreen(image.pixel(edge + 4, 5)) <= 200) misfits.push_back(count.toStdString() + ": fill beyond");
        ++fractionsSeen;
    };
    ASSERT_TRUE(runUntil([&] {
        titles.insert(card().title()->text());
        lookAtBar();
        return card().progress()->isVisible() && record(job.id).pagesPrinted >= 3 &&
            card().progress()->count()->text().startsWith("3/10");
    })) << card().title()->text().toStdString();
    EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits);
    EXPECT_GE(fractionsSeen, 2);
    EXPECT_TRUE(titles.count("Printing 2/10") || titles.count("Printing 3/10"));
    EXPECT_EQ(card().title()->text(), "Printing 4/10");
    ProgressBar& bar = *card().progress()->bar();
    EXPECT_TRUE(bar.moving()) << "data flows while it prints";

    // Cancel: grey at once, before the job has ended; the job ends canceled.
    SmallButton* cancel = card().progress()->cancel();
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(card().canceling().has_value());
    EXPECT_EQ(card().canceling()->id, job.id);
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::canceled; }));
    settle();
    EXPECT_FALSE(card().progress()->isVisible());
}

TEST_F(StatusEndToEnd, PulledOutAtPageFourThenContinuedWithTheRest) {
    slowModel(150);
    printer(1, "AB12", "Desk");
    start();
    showWindow();
    const JobRecord job = tenPages("Ten pages");

    ASSERT_TRUE(runUntil([&] { return record(job.id).pagesPrinted >= 4; }));
    testPorts_->detach("AB12");
    model_->service()->tickUsb();
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::failed; }));
    const JobRecord failed = record(job.id);
    EXPECT_EQ(failed.messageKey, "job.linklost");
    EXPECT_GE(failed.pagesPrinted, 4);

    // The stopped card, Continue grey while the printer is away.
    ASSERT_TRUE(runUntil([&] { return card().stoppedRow()->isVisible(); }));
    EXPECT_EQ(card().title()->text(), "Connection lost while printing");
    const QString continueText = QStringLiteral("Continue from page %1").arg(failed.pagesPrinted + 1);
    EXPECT_EQ(card().continueButton()->text(), continueText);
    EXPECT_FALSE(card().continueButton()->isEnabled());
    EXPECT_TRUE(card().dismissButton()->isEnabled());
    EXPECT_EQ(card().picture()->inputs().mode, HeroMode::error);

    // Back on USB: Continue can be pressed, and the printer gets only the pages not yet out.
    testPorts_->attach("AB12");
    model_->service()->tickUsb();
    ASSERT_TRUE(runUntil([&] { return card().continueButton()->isEnabled(); }));
    const std::size_t before = pagesReceived();
    const std::int64_t out = record(job.id).pagesPrinted; // what the stopped record says now
    EXPECT_EQ(card().continueButton()->text(), QStringLiteral("Continue from page %1").arg(out + 1));
    click(card().continueButton());
    ASSERT_TRUE(runUntil([&] { return record(job.id).state == JobState::printed; }, std::chrono::seconds(60)));
    EXPECT_EQ(pagesReceived() - before, static_cast<std::size_t>(10 - out))
        << "out at the failure: " << failed.pagesPrinted << ", at the continue: " << out
        << ", pages of the job: " << jobPages();
    EXPECT_EQ(record(job.id).pagesPrinted, 10);

    // Printed in full: nothing is offered any more; a second job stopped and dismissed leaves the ready card.
    ASSERT_TRUE(runUntil([&] { return !card().stoppedRow()->isVisible() && !card().progress()->isVisible(); }));
    JobRecord stopped = record(job.id);
    stopped.state = JobState::failed;
    stopped.messageKey = "job.linklost";
    stopped.pagesPrinted = 4;
    model_->service()->jobs->update(stopped);
    ASSERT_TRUE(runUntil([&] { return card().stoppedRow()->isVisible(); }));
    click(card().dismissButton());
    ASSERT_TRUE(runUntil([&] { return !card().stoppedRow()->isVisible(); }));
    EXPECT_EQ(record(job.id).messageKey, "job.dismissed");
    EXPECT_EQ(card().title()->text(), "Ready to print");
    EXPECT_EQ(card().picture()->inputs().mode, HeroMode::ready);
}
