// The about tab: saving the log for support in a private home whose XDG user folders name the
// Desktop (the archive opened and compared), the log viewer, the note's colours, and the install-now
// button of a real self-updater brought to "needs an administrator" by the local update server.
#include "UpdateFixture.hpp"

#include "ScreensKit.hpp"

#include <sstream>
#include <thread>
#include <utime.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "App/Screens/AboutScreen.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/Screens/LogViewer.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "Rules/ZipRead.hpp"

namespace orlix::views {
namespace {

// Presses the buttons of an about screen and compares what comes of it: labels, colours, the zip
// on the Desktop, the paths asked to be opened and the log's own lines. The model is made before
// the screen, and the log too where a test uses one, because the screen is handed them when it is
// built. A save ends some time after its click, so the tests wait for the screen's note, or for
// the shared saving state, before they open the archive. The clock is the test's own, so archive
// names and times can be written out in full.
constexpr double day = 86400.0;
const QColor savedGreen = hexColor(0xFF1F7A34);

// A closing newline adds no empty line at the end: "a\nb\n" gives two lines, and an empty text
// gives none. The callers can therefore count and compare lines whether or not the text ends in a
// newline.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AboutTab : public ScreensTest {
protected:
    // A log of its own on the test's clock, in a fresh folder (or never set up).
    LogWriter& freshLog(bool setUp = true) {
        // The old writer goes, with whatever lines it held. A screen keeps the writer it was built
        // with, so a test that wants the new one on screen calls about() again after this.
        log_ = std::make_unique<LogWriter>(clock_);
        // The counter names the folders logs1, logs2 and so on, so the files of one row cannot
        // turn up in the archive of the next.
        if (setUp) log_->initialize((dir_ / ("logs" + std::to_string(++logs_))).string());
        return *log_;
    }
    // A file in the log's folder last modified `age` seconds before the test's now.
    void oldLog(const std::string& name, double age) {
        // Call this after a freshLog() that did the set-up: the path is built from the writer's
        // folder, which must exist by then.
        const fs::path path = fs::path(*log_->folder()) / name;
        // The stream is a temporary, closed at the end of this statement. That has to happen
        // before utime() below, as a later flush would set the modification time to the present
        // again.
        std::ofstream(path) << "line of " << name << "\n";
        struct utimbuf times {};
        times.actime = times.modtime = static_cast<time_t>(clock_->now().secondsSince1970 - age);
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
    // Builds a screen on the current log_ and drops the one before, so a reference from an earlier
    // call no longer holds. The last source is left empty here; the test of the busy button passes
    // a function there to hold back the archive's writing.
    AboutScreen& about() {
        screen_ = std::make_unique<AboutScreen>(*model_, updater_, AboutScreen::Sources{clock_, log_.get(), {}});
        screen_->resize(ContentView::width, 520);
        screen_->show();
        // The queue list the screen asked for has been read.
        EXPECT_TRUE(runUntil([&] { return !model_->queuesListing(); }));
        settle();
        return *screen_;
    }

    std::unique_ptr<LogWriter> log_;
    int logs_ = 0;
    std::unique_ptr<AboutScreen> screen_;
    test::UrlCatcher files_;

    // The screen was built on the model and the updater, so it is destroyed before the base
    // fixture takes its things down.
    void TearDown() override {
        screen_.reset();
        ScreensTest::TearDown();
    }
};

TEST_F(AboutTab, TheArchiveHoldsTheRecentLogsAndDescribesThePrinters) {
    const std::string archive = "Zavren-Orlix-log-20260528-2026.zip"; // the test clock's minute
    struct Row {
        const char* name;
        // Runs once the row's model and log are there but before the screen is built, so it can
        // change log files, book, ports and queues and the screen still starts from the result.
        std::function<void()> lay;
        // Compared as an exact set, so an extra file fails the row just like a missing one. The
        // log's file of the day is in none of these sets: the line about a save is logged after
        // its archive has been filled.
        std::set<std::string> entries;
        std::vector<std::string> printerLines; // info.txt after its first three lines
    };
    const Row table[] = {
        {"3- and 10-day-old logs, empty book",
         [this] {
             oldLog("orlix-20260525.log", 3 * day);
             oldLog("orlix-20260518.log", 10 * day);
         },
         {"orlix-20260525.log", "info.txt"},
         {}},
        {"a log exactly at the cut-off",
         [this] {
             // The limit itself still counts as recent: an age of 7 * 86400 = 604800 seconds goes
             // into the archive, and 604801 seconds stays out.
             oldLog("orlix-20260521.log", 7 * day);
             oldLog("orlix-20260520.log", 7 * day + 1);
         },
         {"orlix-20260521.log", "info.txt"},
         {}},
        {"no log folder", [this] { fs::remove_all(*log_->folder()); }, {"info.txt"}, {}},
        // Two new printers and one waiting entry: the service asks which to bind and binds none.
        {"unbound entry and new serials",
         [this] {
             model_->book()->put(1, "Desk", "");
             setQueues({"Zavren_Orlix"});
             cups_->dropCache();
             // Attached in the opposite order to the lines expected below, which shows that
             // info.txt lists new printers by serial and not by when they were plugged in.
             testPorts_->attach("NEW9");
             testPorts_->attach("NEW8");
             model_->service()->tickUsb();
         },
         {"info.txt"},
         {"printer 1 \"Desk\": not bound, not plugged in", "new printer plugged in: NEW8",
          "new printer plugged in: NEW9"}},
        {"bound printers and a missing queue",
         [this] {
             // Undoes the two attaches of the row above, whose serials would otherwise be reported
             // here as new printers too.
             testPorts_->detach("NEW9");
             testPorts_->detach("NEW8");
             printer(1, "AB12", "Desk");
             // This entry has a serial but no port attached for it and no queue in the list set
             // below, so it gives two lines: one as not plugged in, one as missing in CUPS.
             model_->book()->put(2, "Hall", "CD34");
             setQueues({"Zavren_Orlix"});
             cups_->dropCache();
             model_->service()->tickUsb();
         },
         {"info.txt"},
         {"printer 1 \"Desk\": AB12, plugged in", "printer 2 \"Hall\": CD34, not plugged in",
          "missing in CUPS: \"Hall\""}},
        {"scheduler down",
         [this] {
             model_->book()->put(1, "Desk", "EF56");
             // With this file in place the queue listing gets no answer. The text must then say
             // that the queues are unknown, and must not report the queue of "Desk" as missing.
             std::ofstream(dir_ / "cups" / "down") << "";
         },
         {"info.txt"},
         {"printer 1 \"Desk\": EF56, not plugged in", "CUPS queues: unknown (no listing has answered)"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        fs::remove(AppPaths::printersFile()); // each row starts with an empty book
        makeViewsModel();
        model_->start();
        cups_->dropCache();
        setQueues({});
        const fs::path desktop = nameDesktop("Schreibtisch", true);
        // The clock stands still during the loop, so each row's archive has the same name.
        // Emptying the folder keeps a row from passing on the zip left by the row before.
        fs::remove_all(desktop);
        fs::create_directories(desktop);
        files_.opened.clear();
        freshLog();
        row.lay();
        AboutScreen& s = about();
        click(s.saveButton());
        ASSERT_TRUE(runUntil([&] { return s.note().has_value(); })) << "the save ends";
        EXPECT_TRUE(s.note()->saved) << s.note()->text.toStdString();
        EXPECT_EQ(s.noteLine()->text(), QString::fromStdString("Saved on the Desktop: " + archive));
        EXPECT_EQ(s.noteLine()->palette().color(QPalette::WindowText), savedGreen);
        const auto entries = test::readZip((desktop / archive).string());
        ASSERT_TRUE(entries.has_value());
        std::set<std::string> names;
        for (const auto& [name, bytes] : *entries) names.insert(name);
        EXPECT_EQ(names, row.entries);
        const auto info = linesOf(entries->at("info.txt"));
        // An assertion that ends the test, because the lines below index three elements and step
        // to begin() + 3.
        ASSERT_GE(info.size(), 3u);
        EXPECT_EQ(info[0], "driver " + updater_.currentVersion());
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this tests the prefix; the rest of the line depends on the machine.
        EXPECT_EQ(info[1].rfind("this computer ", 0), 0u) << info[1];
        EXPECT_EQ(info[2], "saved 2026-05-28 20:26:40 +0000");
        EXPECT_EQ(std::vector<std::string>(info.begin() + 3, info.end()), row.printerLines);
        // Shown in the file manager (its folder, with no session bus), and logged.
        EXPECT_EQ(files_.opened, QStringList{QString::fromStdString(desktop.string())});
        EXPECT_EQ(ModelTest::messageOf(log_->tail(1).at(0)),
                  "about: the log saved for support (" + (desktop / archive).string() + ")");
        // The staging folder is gone.
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
        // The screen goes first because it refers to the model, and the service is stopped before
        // the model that owns it is dropped for the next row.
        screen_.reset();
        model_->service()->stopAll();
        model_.reset();
    }
}

TEST_F(AboutTab, AFailedSaveIsRedAndLeavesNothing) {
    makeViewsModel();
    freshLog();
    oldLog("orlix-20260528.log", 60);
    struct Row {
        const char* name;
        std::function<fs::path()> lay; // answers the Desktop folder
        QString note;
    };
    const Row table[] = {
        {"Desktop absent", [this] { return nameDesktop("Bureau", false); },
         "Could not save the log: the Desktop folder was not found"},
        {"the archive cannot be put in place",
         [this] {
             // A folder already sits at the archive's path. A file cannot be renamed over a
             // directory, so the save gets as far as its last step and fails there with the
             // system's own text.
             const fs::path desktop = nameDesktop("Desk top", true);
             fs::create_directories(desktop / "Zavren-Orlix-log-20260528-2026.zip" / "a folder");
             return desktop;
         },
         "Could not save the log: cannot put the archive in place: Is a directory"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const fs::path desktop = row.lay();
        // The 600 is an upper limit well above the few lines held here, so one more logged line
        // would change the size.
        const auto before = log_->tail(600).size();
        AboutScreen& s = about();
        click(s.saveButton());
        ASSERT_TRUE(runUntil([&] { return s.note().has_value(); })) << "the save ends";
        EXPECT_FALSE(s.note()->saved);
        EXPECT_EQ(s.noteLine()->text(), row.note);
        EXPECT_EQ(s.noteLine()->palette().color(QPalette::WindowText), Zavren::bad);
        EXPECT_TRUE(files_.opened.isEmpty()) << "nothing is shown";
        EXPECT_EQ(log_->tail(600).size(), before) << "nothing is logged";
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
        if (fs::exists(desktop)) {
            // The single entry is the folder laid in the archive's way.
            EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 1)
                << "no temporary file is left";
        } else {
            EXPECT_FALSE(fs::exists(desktop)) << "no Desktop is made";
        }
        // Showing the log leaves the note as it is.
        click(s.viewerButton());
        click(s.viewerButton());
        EXPECT_EQ(s.noteLine()->text(), row.note);
    }
}

TEST_F(AboutTab, TwoSavesInOneMinuteLeaveOneArchiveOfTheSecond) {
    makeViewsModel();
    freshLog();
    oldLog("orlix-20260527.log", day);
    const fs::path desktop = nameDesktop("Schreibtisch", true);
    AboutScreen& s = about();
    click(s.saveButton());
    ASSERT_TRUE(runUntil([&] { return s.note().has_value(); }));
    ASSERT_TRUE(s.note()->saved);
    // Taken away between the saves: an archive that was updated in place would still contain it, a
    // newly written one cannot.
    fs::remove(fs::path(*log_->folder()) / "orlix-20260527.log");
    // 20:26:40 plus 15 seconds stays in minute 20:26, so both saves use the same file name. From
    // 20 seconds on it would be 20:27 and there would be two archives.
    clock_->advance(15); // 20:26:55, the same minute
    click(s.saveButton());
    // The note of the first save is already set, so waiting for a note could end at once. The
    // shared saving state tells when the second save is over.
    ASSERT_TRUE(runUntil([&] { return !SaveLog::Saving::shared().running(); }));
    ASSERT_TRUE(s.note()->saved);
    const auto entries = test::readZip((desktop / "Zavren-Orlix-log-20260528-2026.zip").string());
    ASSERT_TRUE(entries.has_value());
    // The log the first save took is not in the second: the archive is new, not updated. The log's
    // own day file (with the first save's line) is.
    EXPECT_EQ(entries->count("orlix-20260527.log"), 0u);
    EXPECT_EQ(entries->count("orlix-20260528.log"), 1u);
    EXPECT_EQ(linesOf(entries->at("info.txt")).at(2), "saved 2026-05-28 20:26:55 +0000");
    EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 1);
    EXPECT_EQ(files_.opened.size(), 2);
}

TEST_F(AboutTab, TheArchiveIsWrittenOffTheWindowsThreadWithTheButtonBusyMeanwhile) {
    makeViewsModel();
    freshLog();
    oldLog("orlix-20260528.log", 60);
    const fs::path desktop = nameDesktop("Schreibtisch", true);
    const fs::path archive = desktop / "Zavren-Orlix-log-20260528-2026.zip";
    // The archive's writing is held here until the test lets it run, on a thread of its own.
    std::vector<std::function<void()>> held;
    // Stores the work instead of running it, which keeps the save in its running state for as long
    // as the test needs.
    AboutScreen::Sources sources{clock_, log_.get(), [&held](std::function<void()> work) { held.push_back(work); }};
    screen_ = std::make_unique<AboutScreen>(*model_, updater_, sources);
    screen_->resize(ContentView::width, 520);
    screen_->show();
    settle();
    AboutScreen& s = *screen_;
    EXPECT_TRUE(s.saveButton()->isEnabled());
    click(s.saveButton());
    // The click returned and the window goes on while the archive is not written.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(s.note().has_value());
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(s.saveButton()->isEnabled());
    EXPECT_EQ(s.saveButton()->text(), "Saving…");
    EXPECT_FALSE(screenshot(s, QStringLiteral("about-saving-en")).isEmpty());
    click(s.saveButton());
    EXPECT_EQ(held.size(), 1u) << "a second press starts no second save";
    click(s.viewerButton()); // the rest of the screen still answers
    EXPECT_TRUE(s.logViewer()->isVisible());
    // An about screen made while the save runs (its tab shown again) shows it busy too.
    AboutScreen again(*model_, updater_, sources);
    // This screen was never clicked: its button is disabled because the running save is shared by
    // the screens and not kept in the one that started it.
    EXPECT_FALSE(again.saveButton()->isEnabled());
    L10n::shared().setLanguage(QStringLiteral("ar"));
    again.setLayoutDirection(Qt::RightToLeft);
    again.resize(ContentView::width, 520);
    again.show();
    again.refresh();
    settle();
    EXPECT_EQ(again.saveButton()->text(), QStringLiteral("جارٍ الحفظ…"));
    EXPECT_FALSE(screenshot(again, QStringLiteral("about-saving-ar")).isEmpty());
    // The language is shared by the whole program, and the button text of the first screen is
    // compared in English further down.
    L10n::shared().setLanguage(QStringLiteral("en"));
    again.refresh();

    // The work runs on a second thread while this one keeps handling events in runUntil(), through
    // which the note arrives; the thread is joined after that.
    std::thread writer(held.front());
    ASSERT_TRUE(runUntil([&] { return s.note().has_value(); }));
    writer.join();
    EXPECT_TRUE(s.note()->saved);
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(s.saveButton()->isEnabled());
    EXPECT_EQ(s.saveButton()->text(), "Save log for support");
    EXPECT_TRUE(again.saveButton()->isEnabled());
    EXPECT_FALSE(again.note().has_value()) << "the note is the screen's that saved";
    EXPECT_EQ(files_.opened.size(), 1);
    EXPECT_EQ(ModelTest::messageOf(log_->tail(1).at(0)), "about: the log saved for support (" + archive.string() + ")");
}

TEST_F(AboutTab, TheViewerShowsTheLastFiveHundredLinesTakenAtTheClick) {
    makeViewsModel();
    // One count above the viewer's limit and one below it. The writer has no folder here, so the
    // lines come from what it holds in memory.
    for (const int held : {550, 20}) {
        SCOPED_TRACE(held);
        LogWriter& log = freshLog(false);
        for (int i = 1; i <= held; ++i) log.info("line " + std::to_string(i));
        AboutScreen& s = about();
        EXPECT_FALSE(s.logViewer()->isVisible());
        EXPECT_EQ(s.viewerButton()->text(), "Show log");
        click(s.viewerButton());
        ASSERT_TRUE(s.logViewer()->isVisible());
        EXPECT_EQ(s.viewerButton()->text(), "Hide log");
        const QStringList lines = s.logViewer()->text().split('\n');
        const int shown = std::min(held, 500);
        ASSERT_EQ(lines.size(), shown);
        // With 550 lines held, 500 are shown and the first is 550 - 500 + 1 = 51; with 20 held all
        // are shown and the first is 1.
        EXPECT_TRUE(lines.front().endsWith(QString(" I line %1").arg(held - shown + 1))) << lines.front().toStdString();
        EXPECT_TRUE(lines.back().endsWith(QString(" I line %1").arg(held)));
        // Not refreshed while open; read afresh after hiding and showing again.
        log.info("later");
        settle();
        EXPECT_FALSE(s.logViewer()->text().endsWith("later"));
        click(s.viewerButton());
        EXPECT_FALSE(s.logViewer()->isVisible());
        EXPECT_TRUE(s.logViewer()->text().isEmpty());
        click(s.viewerButton());
        EXPECT_TRUE(s.logViewer()->text().endsWith("I later"));
    }
}

TEST_F(AboutTab, ALongLogLineScrollsSidewaysInsteadOfWrapping) {
    makeViewsModel();
    LogWriter& log = freshLog(false);
    log.info("short");
    log.info(std::string(3000, 'x'));
    AboutScreen& s = about();
    click(s.viewerButton());
    QPlainTextEdit* view = s.logViewer()->view();
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    // A block is one line of the log, and wrapping would give a block several lines, so equal
    // counts mean that nothing wrapped.
    EXPECT_EQ(view->document()->lineCount(), view->document()->blockCount()) << "no line wraps";
    EXPECT_EQ(s.logViewer()->height(), LogViewer::areaHeight + 2 * LogViewer::padding);
    // Selectable and copyable, not editable.
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(AboutTab, TheFolderButtonOpensTheLogFolderAndDoesNothingWithoutOne) {
    makeViewsModel();
    freshLog(false);
    click(about().folderButton());
    EXPECT_TRUE(files_.opened.isEmpty());
    // The second about() call is needed as well: the screen built above still has the writer
    // without a folder.
    LogWriter& log = freshLog();
    click(about().folderButton());
    EXPECT_EQ(files_.opened, QStringList{QString::fromStdString(*log.folder())});
}

// The self-updater of the updater tests, brought to "needs an administrator" by its local server.
class UpdaterRig : public test::UpdateFixture {
public:
    // The test base class leaves this pure virtual, so an empty body is needed to create the
    // fixture as a plain object inside another test.
    void TestBody() override {}
    // The test framework does not call SetUp and TearDown on an object made by hand. The test
    // calls start() before it uses the updater and stop() at its end.
    void start() { SetUp(); }
    void stop() { TearDown(); }
    using UpdateFixture::admin_;
    using UpdateFixture::buildPackage;
    using UpdateFixture::checkNow;
    using UpdateFixture::publishRelease;
    using UpdateFixture::updater;
};

TEST_F(AboutTab, InstallNowAppearsForAnUpdateWaitingForAnAdministratorAndStartsItsRun) {
    makeViewsModel();
    UpdaterRig rig;
    rig.start();
    SelfUpdater& up = rig.updater();
    screen_ = std::make_unique<AboutScreen>(*model_, up, AboutScreen::Sources{clock_, nullptr, {}});
    screen_->resize(ContentView::width, 520);
    screen_->show();
    // The screen is the context object of the connection, so the connection ends with it and no
    // later change reaches a destroyed screen.
    QObject::connect(&up, &SelfUpdater::changed, screen_.get(), [this] { screen_->refresh(); });
    settle();
    EXPECT_FALSE(screen_->installNowButton()->isVisible());
    EXPECT_EQ(screen_->statusLine()->text(), "Checking for updates…");

    rig.publishRelease(rig.buildPackage(test::recipeWith(std::string(64, 'b'))));
    rig.checkNow();
    settle();
    ASSERT_EQ(up.phase(), SelfUpdater::Phase::needsAdmin);
    EXPECT_EQ(screen_->statusLine()->text(), "Version 1.2.0 is ready to install");
    ASSERT_TRUE(screen_->installNowButton()->isVisible());
    screenshot(*screen_, "about-install-now-en");
    const QImage picture = grabbed(*screen_);
    const QPoint dot = screen_->statusDot()->mapTo(screen_.get(), screen_->statusDot()->rect().center());
    EXPECT_EQ(colourAt(picture, dot), Zavren::info.rgba())
        << std::hex << colourAt(picture, dot) << " at " << dot.x() << "," << dot.y();
    // Finding the update must not start an administrator run by itself; that waits for the click
    // below.
    EXPECT_TRUE(rig.admin_->runs.empty());

    click(screen_->installNowButton());
    // The run asked by a person goes on through the administrator prompt; the button is gone meanwhile.
    EXPECT_TRUE(up.busy());
    EXPECT_FALSE(screen_->installNowButton()->isVisible());
    // Two waits, as the run is first recorded and the updater becomes idle some time later.
    ASSERT_TRUE(runUntil([&] { return !rig.admin_->runs.empty(); }));
    ASSERT_TRUE(runUntil([&] { return !up.busy(); }));
    // The screen refers to the rig's updater, so it has to go before the rig is stopped and not as
    // late as TearDown.
    screen_.reset();
    rig.stop();
}

} // namespace
} // namespace orlix::views
