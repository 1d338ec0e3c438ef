// Screenshots of the header and of the three panels with content, in English and Arabic, for people
// to look at: a printer waiting for paper, a job stopped by a pulled cable, a job for an unplugged
// printer, a printed job and a new printer among the notices. Written under the build folder with the
// frame clock pinned.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "App/Chrome/HeaderBand.hpp"
#include "App/ContentView/PanelLayer.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

class PanelScreenshots : public ViewsTest {
protected:
    JobRecord record(const std::string& id) { return model_->service()->jobs->get(id).value(); }

    JobRecord pages(std::int64_t number, const std::string& name, int count) {
        clock_->advance(1.0);
        std::vector<test::TinyPage> list(static_cast<std::size_t>(count));
        for (auto& page : list) {
            page.mediaBox = "0 0 200 200";
            page.content = "0 0 0 rg 20 20 160 160 re f";
        }
        const std::string path = AppPaths::incomingDir() + "/" + name + ".pdf";
        std::ofstream(path, std::ios::binary) << test::tinyPdf(list);
        return model_->service()->submit(path, name, number, 1);
    }

    void press(const char* name) { click(content_->header()->findChild<QAbstractButton*>(name)); }
};

} // namespace

TEST_F(PanelScreenshots, HeaderAndPanelsInEnglishAndArabic) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    printer(2, "CD34", "Shelf");
    testPorts_->detach("CD34");
    start();
    showWindow();

    // Printed, then a pulled cable a few sheets in, then paper out on the next job.
    const JobRecord done = pages(1, "Invoice 2291", 1);
    ASSERT_TRUE(runUntil([&] { return record(done.id).state == JobState::printed; }));
    pullCableDuringNextJob("AB12", 4.0);
    const JobRecord cut = pages(1, "Annual report", 10);
    ASSERT_TRUE(runUntil([&] { return record(cut.id).state == JobState::failed; }));
    testPorts_->attach("AB12");
    model_->service()->tickUsb();
    // A new printer, before the gate below holds the ports' lock with the link.
    testPorts_->attach("NEW9");
    model_->service()->tickUsb();
    ASSERT_TRUE(runUntil([&] {
        for (const auto& n : model_->bell()->all())
            if (n.kind == NoticeKind::newPrinter) return true;
        return false;
    }));
    testPorts_->script("AB12", FaultScript{PrinterFault::paperOut, 1});
    auto gate = std::make_shared<Gate>();
    const GateOpener opener{gate};
    testPorts_->onNextOpen("AB12",
                           [gate](TestPrinterLink& link) { link.at(link.now() + 60.0, [gate] { gate->pass(); }); });
    const JobRecord held = pages(1, "Letter to the council", 2);
    ASSERT_TRUE(gate->reached());
    ASSERT_TRUE(runUntil([&] { return record(held.id).stateKey == "state.paper"; }));
    pages(2, "Quarterly figures", 3);
    settle();

    for (const char* language : {"en", "ar"}) {
        L10n::shared().setLanguage(language);
        settle();
        const QString suffix = QString::fromLatin1(language);
        screenshot(*window_, "header-" + suffix);
        press("jobs");
        const QString jobsPath = screenshot(*window_, "jobs-panel-full-" + suffix);
        press("bell");
        const QString bellPath = screenshot(*window_, "notice-panel-" + suffix);
        press("lang");
        screenshot(*window_, "language-panel-full-" + suffix);
        QTest::keyClick(content_, Qt::Key_Escape);
        settle();
        for (const QString& path : {jobsPath, bellPath}) {
            QImage written;
            ASSERT_TRUE(written.load(path)) << path.toStdString();
            EXPECT_EQ(written.size(), QSize(760, 620) * written.devicePixelRatio());
        }
    }

    // The compact header on its own.
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        HeaderBand compact({});
        compact.setLayoutDirection(direction);
        compact.resize(560, HeaderBand::height);
        HeaderFigures figures = content_->header()->figures();
        if (direction == Qt::LeftToRight) {
            figures.langName = QStringLiteral("English");
            figures.langCode = QStringLiteral("en");
        }
        compact.show(figures);
        compact.QWidget::show();
        settle();
        screenshot(compact, direction == Qt::LeftToRight ? "header-compact-en" : "header-compact-ar");
    }
}
