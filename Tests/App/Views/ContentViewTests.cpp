// The root view through the real model on test printers: notices of printed jobs, the panel rules
// read on the notice center, the watched serials, the language pick, the footer, the screens and the
// screenshot mode.
#include "ViewsKit.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include <QLabel>
#include <QTemporaryDir>

#include "App/StatusScreen/StatusScreen.hpp"
#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/TabButton.hpp"
#include "App/Chrome/TabStrip.hpp"
#include "App/ContentView/Footer.hpp"
#include "App/ContentView/PanelLayer.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/Shell/Snapshot.hpp"
#include "App/Chrome/LanguageButton.hpp"
#include "App/Overlays/LanguagePanel.hpp"
#include "App/Overlays/NoticePanel.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

std::set<std::string> watched(Model& m) {
    const auto& box = m.watchBox();
    std::lock_guard guard(box->lock);
    return box->value;
}

std::vector<Notice> notices(Model& m) { return m.bell()->all(); }

bool allRead(Model& m) {
    for (const auto& n : notices(m))
        if (!n.read) return false;
    return true;
}

std::string logFileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class RootView : public ViewsTest {
protected:
    // Printer 1 "Desk" on the test printer "AB12", started, window shown.
    ContentView& deskWindow() {
        makeViewsModel();
        printer(1, "AB12", "Desk");
        start();
        return showWindow();
    }

    // Prints one job to the end and lets the view catch up.
    void printOne(const std::string& name) {
        const JobRecord job = print(1, name);
        ASSERT_TRUE(runUntil([&] { return stateOf(job.id) == JobState::printed; })) << rawValue(stateOf(job.id));
        ASSERT_TRUE(runUntil([&] {
            for (const auto& n : notices(*model_))
                if (n.jobName == name) return true;
            return false;
        }));
        settle();
    }

    void press(const char* headerButton) { click(content_->header()->findChild<QAbstractButton*>(headerButton)); }
};

TEST_F(RootView, APrintedJobMakesANoticeTheHeaderCounts) {
    ContentView& view = deskWindow();
    EXPECT_EQ(view.header()->figures().bellCount, 0);
    printOne("letter");
    const auto list = notices(*model_);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, NoticeKind::printed);
    EXPECT_EQ(list[0].printerName, "Desk");
    EXPECT_FALSE(list[0].seen);
    EXPECT_EQ(view.header()->figures().bellCount, 1);
    EXPECT_EQ(view.header()->figures().jobsCount, 0u) << "a printed job is in no group";
}

TEST_F(RootView, PanelRulesOnTheNoticeCenter) {
    ContentView& view = deskWindow();
    printOne("first");

    // The jobs button twice: open, then closed; the notices are untouched.
    press("jobs");
    EXPECT_EQ(view.panel(), Panel::jobs);
    EXPECT_TRUE(view.panelLayer()->isVisible());
    press("jobs");
    EXPECT_EQ(view.panel(), Panel::none);
    EXPECT_FALSE(view.panelLayer()->isVisible());
    EXPECT_EQ(model_->bell()->unseen(), 1);

    // The bell while the jobs panel is open: switched, every notice seen, none read yet.
    press("jobs");
    press("bell");
    EXPECT_EQ(view.panel(), Panel::bell);
    EXPECT_EQ(model_->bell()->unseen(), 0);
    EXPECT_FALSE(allRead(*model_));
    EXPECT_EQ(view.header()->figures().bellCount, 0);

    // A notice that arrives while the notice panel is open counts as seen at once.
    printOne("second");
    ASSERT_TRUE(runUntil([&] { return model_->bell()->unseen() == 0; }));
    EXPECT_EQ(notices(*model_).size(), 2u);

    // The backdrop closes it, and leaving the notice panel reads every notice.
    QTest::mouseClick(view.panelLayer(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 300));
    settle();
    EXPECT_EQ(view.panel(), Panel::none);
    EXPECT_TRUE(allRead(*model_));

    // The header band outside its buttons closes a panel as well.
    printOne("third");
    press("bell");
    EXPECT_EQ(view.panel(), Panel::bell);
    click(view.header(), QPoint(40, 43));
    EXPECT_EQ(view.panel(), Panel::none);
    EXPECT_TRUE(allRead(*model_));

    // Escape closes, too; the language panel leaves the notices as they are.
    printOne("fourth");
    press("lang");
    EXPECT_EQ(view.panel(), Panel::lang);
    QTest::keyClick(&view, Qt::Key_Escape);
    settle();
    EXPECT_EQ(view.panel(), Panel::none);
    EXPECT_EQ(model_->bell()->unseen(), 1);
    EXPECT_FALSE(allRead(*model_));
}

TEST_F(RootView, TheBackdropLeavesTheHeaderUsable) {
    ContentView& view = deskWindow();
    press("lang");
    const QRect layer = view.panelLayer()->geometry();
    EXPECT_EQ(layer, QRect(0, 86, 760, 620 - 86));
    QWidget* panel = view.panelLayer()->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mapTo(&view, QPoint(0, 0)).y(), 90);
    EXPECT_EQ(panel->mapTo(&view, QPoint(0, 0)).x() + panel->width(), 760 - 19) << "19 points in from the right";
    // A click on the panel itself stays there.
    click(panel, QPoint(panel->width() / 2, 5));
    EXPECT_EQ(view.panel(), Panel::lang);
    press("bell");
    EXPECT_EQ(view.panel(), Panel::bell) << "the header's buttons work with a panel open";
    EXPECT_EQ(view.panelLayer()->panel()->width(), 400);
    press("jobs");
    EXPECT_EQ(view.panelLayer()->panel()->width(), 460);
    EXPECT_LE(view.panelLayer()->panel()->height(), 474);
}

TEST_F(RootView, WatchedSerialsFollowTheOpenJobsPanel) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    printer(2, "CD,34", "Shelf"); // a serial holding a comma stays one serial
    testPorts_->detach("AB12");
    testPorts_->detach("CD,34");
    start();
    ContentView& view = showWindow();
    const JobRecord a = print(1, "waits-a");
    // A second job keeps printer 1 in the panel when the first ends: otherwise the view may redraw from
    // the store before the notice center hears of the end, and nothing would be watching any more.
    const JobRecord a2 = print(1, "waits-a2");
    const JobRecord b = print(2, "waits-b");
    ASSERT_TRUE(runUntil([&] { return view.header()->figures().jobsCount == 3; }));
    EXPECT_TRUE(watched(*model_).empty()) << "no panel open";

    press("jobs");
    EXPECT_EQ(watched(*model_), (std::set<std::string>{"AB12", "CD,34"}));

    WindowActivity::setOverride(ControlActive::inactive);
    view.refresh();
    EXPECT_TRUE(watched(*model_).empty()) << "another application in front";
    WindowActivity::setOverride(ControlActive::active);
    view.refresh();
    EXPECT_EQ(watched(*model_).size(), 2u);
    shell_.setVisible(false);
    settle();
    EXPECT_TRUE(watched(*model_).empty()) << "the window hidden";
    shell_.setVisible(true);
    settle();
    EXPECT_EQ(watched(*model_).size(), 2u);

    // A job that ends while its printer is watched makes a notice already seen and read.
    testPorts_->attach("AB12");
    model_->service()->tickUsb();
    ASSERT_TRUE(runUntil([&] { return stateOf(a.id) == JobState::printed; }));
    const auto noticeOf = [&](const std::string& name) -> std::optional<Notice> {
        for (const auto& n : notices(*model_))
            if (n.jobName == name) return n;
        return std::nullopt;
    };
    ASSERT_TRUE(runUntil([&] { return noticeOf("waits-a").has_value(); }));
    const Notice n = *noticeOf("waits-a");
    EXPECT_TRUE(n.seen);
    EXPECT_TRUE(n.read);
    ASSERT_TRUE(runUntil([&] { return stateOf(a2.id) == JobState::printed && noticeOf("waits-a2"); }));
    settle();

    press("jobs");
    EXPECT_TRUE(watched(*model_).empty()) << "the panel closed";
    press("jobs");
    EXPECT_EQ(watched(*model_), (std::set<std::string>{"CD,34"})) << "only printer 2 still has a job to show";
    window_.reset();
    EXPECT_TRUE(watched(*model_).empty()) << "a root view that goes leaves nothing watched";
    (void)b;
}

TEST_F(RootView, NoJobsToShowWatchesNothing) {
    ContentView& view = deskWindow();
    press("jobs");
    EXPECT_EQ(view.panel(), Panel::jobs);
    EXPECT_EQ(view.header()->figures().jobsCount, 0u);
    EXPECT_FALSE(view.header()->figures().jobsHand);
    EXPECT_TRUE(watched(*model_).empty());
}

TEST_F(RootView, PickingALanguageSavesAppliesLogsAndMirrors) {
    ContentView& view = deskWindow();
    press("lang");
    click(view.panelLayer()->panel()->findChild<LangRow*>("lang-ar"));
    ASSERT_TRUE(runUntil([&] { return view.panel() == Panel::none; }));
    EXPECT_EQ(L10n::shared().code(), "ar");
    EXPECT_EQ(model_->config().language, "ar");
    EXPECT_NE(logFileText(AppPaths::configFile()).find("\"language\": \"ar\""), std::string::npos)
        << logFileText(AppPaths::configFile());
    EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(logged("language: ar -> ar"));
    settle();
    EXPECT_EQ(view.header()->figures().langName,
              QString::fromUtf8("\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9"));
    EXPECT_EQ(view.tabStrip()->tab(0)->x(), 570) << "the tabs run from the right";
    EXPECT_EQ(view.header()->langButton()->x() < 380, true) << "the header's buttons sit at the trailing (left) end";

    // The language already in force: saved, applied and logged all the same.
    press("lang");
    click(view.panelLayer()->panel()->findChild<LangRow*>("lang-ar"));
    ASSERT_TRUE(runUntil([&] { return view.panel() == Panel::none; }));
    EXPECT_EQ(loggedWith("language: ar -> ar").size(), 2u);

    // Following the computer: an empty code, logged as the system's.
    press("lang");
    click(view.panelLayer()->panel()->findChild<LangRow*>("lang-auto"));
    ASSERT_TRUE(runUntil([&] { return view.panel() == Panel::none; }));
    EXPECT_EQ(model_->config().language, "");
    EXPECT_EQ(loggedWith("language: system -> ").size(), 1u);
    EXPECT_NE(logFileText(AppPaths::configFile()).find("\"language\": \"\""), std::string::npos);
}

TEST_F(RootView, FooterWhileCountingDown) {
    ContentView& view = deskWindow();
    EXPECT_FALSE(view.footer()->isVisible());
    const int fullScreen = view.statusScreen()->parentWidget()->height();
    shell_.setAutoHide(0);
    settle();
    ASSERT_TRUE(view.footer()->isVisible());
    EXPECT_EQ(view.footer()->text(), "Hides in 0 s");
    EXPECT_EQ(view.footer()->y() + view.footer()->height(), 620);
    EXPECT_EQ(view.statusScreen()->parentWidget()->height(), fullScreen - view.footer()->height())
        << "the screen gives up the footer's height";
    const QImage image = grabbed(view);
    const int y = view.footer()->y() + 2;
    EXPECT_EQ(colourAt(image, {5, y}), 0xFFF0F0F0u) << "the footer's background";
    // The text's darkest pixels are the dark accent.
    int darkest = 255 * 3;
    QRgb found = 0;
    for (int yy = view.footer()->y(); yy < 620; ++yy)
        for (int x = 300; x < 460; ++x) {
            const QRgb c = colourAt(image, {x, yy});
            if (qRed(c) + qGreen(c) + qBlue(c) < darkest) {
                darkest = qRed(c) + qGreen(c) + qBlue(c);
                found = c;
            }
        }
    EXPECT_NEAR(qRed(found), 0x5E, 24);
    EXPECT_NEAR(qGreen(found), 0x18, 24);
    EXPECT_NEAR(qBlue(found), 0x5B, 24);
    shell_.setAutoHide(std::nullopt);
    settle();
    EXPECT_FALSE(view.footer()->isVisible());
    EXPECT_EQ(view.statusScreen()->parentWidget()->height(), fullScreen);
}

TEST_F(RootView, EachTabShowsAFreshScreenAndOtherValuesShowAbout) {
    ContentView& view = deskWindow();
    QPointer<StatusScreen> first = view.statusScreen();
    ASSERT_NE(first, nullptr) << "tab 0 is the status screen";
    EXPECT_EQ(view.screenTab(), Tab::status);
    click(view.tabStrip()->tab(1));
    EXPECT_EQ(shell_.tab(), indexOf(Tab::printer));
    EXPECT_EQ(view.screenTab(), Tab::printer);
    QPointer<PrinterScreen> printer = view.printerScreen();
    EXPECT_NE(printer, nullptr);
    EXPECT_EQ(view.statusScreen(), nullptr);
    EXPECT_TRUE(runUntil([&] { return first.isNull(); })) << "the old screen goes";
    click(view.tabStrip()->tab(0));
    EXPECT_TRUE(runUntil([&] { return printer.isNull(); })) << "the printer screen goes";
    EXPECT_NE(view.statusScreen(), nullptr) << "a fresh status screen";
    EXPECT_EQ(view.screenTab(), Tab::status);
    shell_.setTab(9);
    settle();
    EXPECT_EQ(view.screenTab(), Tab::about);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(view.tabStrip()->tab(i)->selected()) << i;
    // A change of the tab made elsewhere moves the highlight.
    shell_.setTab(Tab::settings);
    settle();
    EXPECT_TRUE(view.tabStrip()->tab(2)->selected());
}

TEST_F(RootView, TheNewPrinterNoticeLeadsToThePrinterScreen) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    testPorts_->attach("NEW9");
    start();
    ContentView& view = showWindow();
    ASSERT_TRUE(runUntil([&] {
        for (const auto& n : notices(*model_))
            if (n.kind == NoticeKind::newPrinter) return true;
        return false;
    }));
    press("bell");
    BellRow* row = nullptr;
    for (auto* b : view.panelLayer()->panel()->findChildren<BellRow*>())
        if (b->notice().kind == NoticeKind::newPrinter) row = b;
    ASSERT_NE(row, nullptr);
    click(row);
    ASSERT_TRUE(runUntil([&] { return view.panel() == Panel::none; }));
    EXPECT_EQ(shell_.tab(), indexOf(Tab::printer));
    EXPECT_TRUE(allRead(*model_));
}

TEST_F(RootView, TheScreenshotModeStillWritesFourTabs) {
    ContentView& view = deskWindow();
    QTemporaryDir dir;
    bool done = false;
    Snapshot snapshot(
        shell_, &view, dir.path(), [&] { done = true; }, std::chrono::milliseconds(5));
    snapshot.start();
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"tab0.png", "tab1.png", "tab2.png", "tab3.png"}));
    QImage zero, one;
    ASSERT_TRUE(zero.load(dir.filePath("tab0.png")));
    ASSERT_TRUE(one.load(dir.filePath("tab1.png")));
    EXPECT_EQ(zero.size(), QSize(760, 620) * zero.devicePixelRatio());
    EXPECT_NE(zero, one);
}

TEST_F(RootView, JobGroupsFollowTheModelsClock) {
    ContentView& view = deskWindow();
    // A job that failed yesterday by the test's clock (months before the machine's own date).
    JobRecord failed;
    failed.id = "20260101000000000-abcdef";
    failed.name = "yesterday";
    failed.state = JobState::failed;
    failed.created = Date{clock_->now().secondsSince1970 - 2 * 86'400};
    failed.finished = Date{clock_->now().secondsSince1970 - 86'400};
    failed.printer = 1;
    failed.messageKey = "job.failed";
    model_->service()->jobs->update(failed);
    ASSERT_TRUE(runUntil([&] { return view.header()->figures().jobsCount == 1; }));
    EXPECT_TRUE(view.header()->figures().jobsHand) << "a failed job needs a person";
    // Three days after it ended it leaves the groups (keepDoneDays 3).
    clock_->advance(2 * 86'400 + 1);
    view.refresh();
    EXPECT_EQ(view.header()->figures().jobsCount, 0u);
    EXPECT_FALSE(view.header()->figures().jobsHand);
}
