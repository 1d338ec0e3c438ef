// The settings tab through the real model: the queue card against the fake lpstat and the fake
// administrator, the window rule and the print card read back from config.json, and the darkness
// carried end to end to the dots the test printer decodes.
#include "ScreensKit.hpp"

#include <bit>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "App/Screens/SettingsScreen.hpp"
#include "App/Theme/RadioRow.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix::views {
namespace {

// Drives the settings tab as a person would, with clicks and keys, and checks each result in
// several places: the widgets, the stored config.json, the log, and the commands handed to the
// fake administrator. A test prepares the model and its book first and then calls settings(),
// which shows the window and the tab and waits for the queue listing. Work off the main thread is
// awaited with runUntil, and settle() lets the screen catch up before it is read. Label colours
// are compared too, since they tell a warning or a refusal from plain news.
QColor textColour(const QLabel& label) { return label.palette().color(QPalette::WindowText); }

// The model is not made here: each test calls makeViewsModel() itself, because some fill the book,
// the queues or the settings before the screen first reads them.
class SettingsTab : public ScreensTest {
protected:
    // May be called repeatedly: an open window is used again and the tab is switched only when
    // another is showing. After a switch it returns the screen made for the new visit, so a
    // reference from before the switch must not be used. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    SettingsScreen& settings() {
        ContentView& view = content_ ? *content_ : showWindow();
        if (view.screenTab() != Tab::settings) {
            shell_.setTab(Tab::settings);
            settle();
        }
        auto* screen = qobject_cast<SettingsScreen*>(view.screen());
        EXPECT_NE(screen, nullptr);
        // The queue list the screen asked for has been read (off the main thread) and drawn.
        EXPECT_TRUE(runUntil([&] { return !model_->queuesListing(); }));
        settle();
        return *screen;
    }
    void type(const QString& text) {
        QLineEdit* field = settings().marginField();
        // Without clearing, the keys would be added to the text already there. An empty string
        // then leaves the field empty, which the margin table uses as one of its cases.
        field->clear();
        QTest::keyClicks(field, text);
    }
};

// Each row sets the book's entries against the queues CUPS reports. Entry 1 belongs to
// Zavren_Orlix and entry 2 to Zavren_Orlix_2; a queue of another name, such as Other, changes
// nothing. Remove is off when a listing shows none of the book's queues, but stays on when CUPS
// does not answer, because then their absence is not known.
TEST_F(SettingsTab, TheQueueCardFollowsTheBookAndTheQueuesOfCups) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::int64_t, std::string>> entries;
        std::vector<std::string> queues;
        bool cupsDown;
        QString line;
        bool amber;
        const char* install;
        bool removeEnabled;
    };
    const Row table[] = {
        {"empty book", {}, {}, false, "No printer queue installed yet.", true, "Install", false},
        {"one present", {{1, "Desk"}}, {"Zavren_Orlix"}, false, "Installed: Desk", false, "Install", true},
        {"two present",
         {{1, "Desk"}, {2, "Hall"}},
         {"Zavren_Orlix", "Zavren_Orlix_2", "Other"},
         false,
         "Installed: Desk, Hall",
         false,
         "Install",
         true},
        {"one of two missing",
         {{1, "Desk"}, {2, "Hall"}},
         {"Zavren_Orlix"},
         false,
         "Missing in CUPS: Hall – press Repair.",
         true,
         "Repair",
         true},
        {"both missing",
         {{1, "Desk"}, {2, "Hall"}},
         {"Other"},
         false,
         "Missing in CUPS: Desk, Hall – press Repair.",
         true,
         "Repair",
         false},
        // CUPS does not answer: a listing that cannot tell calls no queue missing.
        {"scheduler down", {{1, "Desk"}, {2, "Hall"}}, {}, true, "Installed: Desk, Hall", false, "Install", true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        makeViewsModel();
        for (const auto& [number, name] : row.entries) model_->book()->put(number, name, "");
        setQueues(row.queues);
        // The marker file makes CUPS count as down for this row. It is removed for the others, so
        // that no row depends on which one ran before it.
        if (row.cupsDown) std::ofstream(dir_ / "cups" / "down") << "";
        else fs::remove(dir_ / "cups" / "down");
        // The cached listing is dropped after the queues are set and before the screen is made, so
        // the screen reads this row's queues and not an earlier answer.
        cups_->dropCache();
        // The pointer is cleared along with the window: settings() takes a set pointer as an open
        // window and would otherwise use the old view with the old model.
        content_ = nullptr;
        window_.reset();
        SettingsScreen& s = settings();
        EXPECT_EQ(s.queueLine()->text(), row.line);
        EXPECT_EQ(textColour(*s.queueLine()), row.amber ? Zavren::amberText : Zavren::muted);
        EXPECT_EQ(s.installButton()->text(), row.install);
        EXPECT_TRUE(s.installButton()->isEnabled());
        EXPECT_EQ(s.removeButton()->isEnabled(), row.removeEnabled);
        // The window is taken down before the model, since its screen draws from that model.
        window_.reset();
        content_ = nullptr;
        model_.reset();
    }
}

// Both ends of the range are accepted, a comma works as the decimal sign, and 1e1 is read as 10.
// Spaces around the number, words, nan, inf and an empty field are refused, each with the same
// note in red and no write.
TEST_F(SettingsTab, TheMarginIsStoredOnlyWhenItIsOneNumberFromZeroToTwenty) {
    struct Row {
        const char* typed;
        std::optional<double> stored;
        const char* logged; // the log line's ending
    };
    const Row table[] = {
        {"2,5", 2.5, "/2.5mm"}, {"20", 20.0, "/20.0mm"}, {"0", 0.0, "/0.0mm"}, {"1e1", 10.0, "/10.0mm"},
        {"20.5", {}, ""},       {"-1", {}, ""},          {"abc", {}, ""},      {"", {}, ""},
        {" 5", {}, ""},         {"5 ", {}, ""},          {"nan", {}, ""},      {"inf", {}, ""},
    };
    makeViewsModel();
    SettingsScreen& s = settings();
    for (const Row& row : table) {
        SCOPED_TRACE(std::string("typed \"") + row.typed + "\"");
        // A stored margin of 7 tells a refusal (nothing written) from a save.
        AppConfig seven = model_->config();
        seven.fullBleedMarginMm = 7.0;
        // The value is set in the model and then written to disk. The file has to hold 7 before
        // the click, or an unchanged file could not be told from one never written.
        model_->setConfig(seven);
        model_->saveConfig();
        type(QString::fromUtf8(row.typed));
        // The log grows from row to row, so the count before the click is what shows whether this
        // click added one line or none.
        const auto linesBefore = loggedWith("settings: ").size();
        click(s.saveButton());
        const nlohmann::json stored = storedConfig();
        if (row.stored) {
            EXPECT_DOUBLE_EQ(stored.at("fullBleedMarginMm").get<double>(), *row.stored);
            EXPECT_EQ(s.noteLine()->text(), "Saved.");
            EXPECT_EQ(textColour(*s.noteLine()), Zavren::muted);
            const auto lines = loggedWith("settings: ");
            ASSERT_EQ(lines.size(), linesBefore + 1);
            // Darkness and full bleed are at their defaults here; the margin is logged with one
            // decimal, so a typed 20 ends in /20.0mm and 2,5 in /2.5mm.
            EXPECT_EQ(lines.back(), std::string("settings: darkness=0 fullbleed=true") + row.logged);
        } else {
            EXPECT_DOUBLE_EQ(stored.at("fullBleedMarginMm").get<double>(), 7.0);
            EXPECT_EQ(s.noteLine()->text(), "The margin must be 0–20 mm");
            EXPECT_EQ(textColour(*s.noteLine()), Zavren::bad);
            EXPECT_EQ(loggedWith("settings: ").size(), linesBefore);
        }
        // The field keeps what was typed either way.
        EXPECT_EQ(s.marginField()->text(), QString::fromUtf8(row.typed));
    }
}

TEST_F(SettingsTab, MovingTheSliderOrClickingTheBoxClearsTheNoteTypingDoesNot) {
    makeViewsModel();
    SettingsScreen& s = settings();
    click(s.saveButton());
    ASSERT_EQ(s.noteLine()->text(), "Saved.");
    type("3");
    EXPECT_EQ(s.noteLine()->text(), "Saved.") << "typing keeps the note";
    // The arrow key goes to the slider as from a keyboard, and one press moves it one step: from 0
    // to +1.
    s.slider()->setFocus();
    QTest::keyClick(s.slider(), Qt::Key_Right);
    settle();
    EXPECT_EQ(s.valueText()->text(), "+1");
    EXPECT_TRUE(s.noteLine()->text().isEmpty()) << "moving the slider clears it";
    click(s.saveButton());
    ASSERT_EQ(s.noteLine()->text(), "Saved.");
    click(s.fullBleedRow());
    EXPECT_TRUE(s.noteLine()->text().isEmpty()) << "the box clears it";
    EXPECT_FALSE(s.marginField()->isEnabled());
    EXPECT_EQ(s.marginField()->text(), "3") << "a disabled field keeps its text";
    // Unchecked, Save stores the box off together with the margin.
    click(s.saveButton());
    // The margin is stored even though its field is disabled, so the 3 typed earlier is still
    // there when full bleed is turned on again.
    EXPECT_EQ(storedConfig().at("fullBleedFit"), false);
    EXPECT_EQ(storedConfig().at("darkness"), 1);
    EXPECT_DOUBLE_EQ(storedConfig().at("fullBleedMarginMm").get<double>(), 3.0);
    EXPECT_EQ(loggedWith("settings: ").back(), "settings: darkness=1 fullbleed=false/3.0mm");
    // A model revision draws the screen again without touching what is being edited.
    click(s.fullBleedRow());
    // The box was clicked on again because its field takes no keys while disabled, and that click
    // cleared the note. Saving brings the note back, so the check below can see whether the redraw
    // wipes it.
    click(s.saveButton());
    type("4,5");
    // Selecting an entry changes the model without touching the print settings. The 4,5 is typed
    // but not saved, so a redraw that loaded the stored margin would turn it back into 3.
    model_->select(PrinterEntry{});
    settle();
    EXPECT_EQ(s.marginField()->text(), "4,5");
    EXPECT_EQ(s.noteLine()->text(), "Saved.");
}

TEST_F(SettingsTab, RestoringAsksFirstAndThenSetsTheFactoryValues) {
    makeViewsModel();
    AppConfig config = model_->config();
    // Each print setting differs from its factory value (0, true and 5), so a reset that forgot
    // one would show. The language and window flags are set as well, to prove that they are not
    // part of the reset.
    config.darkness = 4;
    config.fullBleedFit = false;
    config.fullBleedMarginMm = 12.5;
    config.language = "en";
    config.showWindowOnPrint = false;
    config.showWindowOnError = true;
    model_->setConfig(config);
    model_->saveConfig();
    SettingsScreen& s = settings();
    EXPECT_EQ(s.valueText()->text(), "+4");
    EXPECT_EQ(s.marginField()->text(), "12.5");
    EXPECT_FALSE(s.fullBleed());

    click(s.resetButton());
    QMessageBox* box = alertOf(s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Restore factory settings");
    answer(*box, "cancel");
    EXPECT_EQ(storedConfig().at("darkness"), 4) << "cancel changes nothing";
    EXPECT_EQ(alertOf(s), nullptr);

    // The first box has been answered, so the alert is looked up again rather than reusing the old
    // pointer.
    click(s.resetButton());
    box = alertOf(s);
    ASSERT_NE(box, nullptr);
    answer(*box, "confirm");
    const nlohmann::json stored = storedConfig();
    EXPECT_EQ(stored.at("darkness"), 0);
    EXPECT_EQ(stored.at("fullBleedFit"), true);
    EXPECT_DOUBLE_EQ(stored.at("fullBleedMarginMm").get<double>(), 5.0);
    // The rest stays as it was.
    EXPECT_EQ(stored.at("language"), "en");
    EXPECT_EQ(stored.at("showWindowOnPrint"), false);
    EXPECT_EQ(s.valueText()->text(), "0");
    EXPECT_EQ(s.slider()->value(), 0);
    EXPECT_TRUE(s.fullBleed());
    // The field shows the shortest form, 5 and not 5.0, while the earlier 12.5 kept its decimal.
    EXPECT_EQ(s.marginField()->text(), "5");
    EXPECT_EQ(s.noteLine()->text(), "Factory settings restored.");
    EXPECT_EQ(textColour(*s.noteLine()), Zavren::muted);
    EXPECT_TRUE(logged("settings: print settings reset to factory values"));
}

// The two rows act as one choice: clicking either turns the other off, and both flags are written
// on each click, so the file does not end up with both on or both off.
TEST_F(SettingsTab, TheWindowRuleStoresBothFlagsAsComplements) {
    makeViewsModel();
    SettingsScreen& s = settings();
    EXPECT_TRUE(s.onPrintRow()->on());
    EXPECT_FALSE(s.onErrorRow()->on());
    click(s.onErrorRow());
    EXPECT_EQ(storedConfig().at("showWindowOnPrint"), false);
    EXPECT_EQ(storedConfig().at("showWindowOnError"), true);
    EXPECT_FALSE(s.onPrintRow()->on());
    EXPECT_TRUE(s.onErrorRow()->on());
    EXPECT_EQ(loggedWith("settings: window").back(), "settings: window opens only when a job needs the person");
    click(s.onPrintRow());
    EXPECT_EQ(storedConfig().at("showWindowOnPrint"), true);
    EXPECT_EQ(storedConfig().at("showWindowOnError"), false);
    EXPECT_EQ(loggedWith("settings: window").back(), "settings: window opens when this computer prints");
}

// Both buttons are tried with each outcome, six runs in all. Success shows no alert, a dismissed
// permission prompt says that nothing changed, and any other failure quotes the message of the
// command.
TEST_F(SettingsTab, InstallAndRemoveAllGoThroughTheAdministratorAndShowWhatCameOfIt) {
    struct Row {
        const char* name;
        Cups::AdminOutcome outcome;
        std::optional<QString> alert;
    };
    const Row table[] = {
        {"done", {true, 0, ""}, std::nullopt},
        {"declined",
         {true, Cups::promptDismissed, ""},
         QString("Nothing changed: administrator permission was not given.")},
        {"failed",
         {true, 1, "lpadmin: no such device"},
         QString("The printer setup could not be changed:\nlpadmin: no such device")},
    };
    makeViewsModel();
    model_->book()->put(1, "Desk", "");
    model_->book()->put(2, "Hall", "");
    setQueues({"Zavren_Orlix", "Zavren_Orlix_2"});
    SettingsScreen& s = settings();
    // Counts the finished runs over the whole table, because the fake administrator keeps all its
    // runs; the next one has begun when its list is one longer.
    std::size_t runs = 0;
    for (const Row& row : table) {
        for (auto* button : {s.installButton(), s.removeButton()}) {
            const bool remove = button == s.removeButton();
            SCOPED_TRACE(std::string(row.name) + (remove ? " remove all" : " install"));
            runner_.answer(row.outcome);
            // The run is held before the click, so it cannot end before the busy state is checked.
            // Without this the checks on the disabled buttons would race with the answer.
            runner_.hold();
            click(button);
            // Removing asks for confirmation before anything runs, while installing goes straight
            // to the administrator.
            if (remove) {
                QMessageBox* ask = alertOf(s);
                ASSERT_NE(ask, nullptr);
                EXPECT_EQ(ask->informativeText(), L10n::t("settings.uninstall.ask"));
                answer(*ask, "confirm");
            }
            ASSERT_TRUE(runUntil([&] { return runner_.runs().size() == runs + 1; }));
            // While the administrator is asked, neither queue button starts another run.
            EXPECT_TRUE(s.busy());
            EXPECT_FALSE(s.installButton()->isEnabled());
            EXPECT_FALSE(s.removeButton()->isEnabled());
            runner_.release();
            ASSERT_TRUE(runUntil([&] { return !s.busy(); }));
            settle();
            ++runs;
            const auto argv = runner_.runs().back();
            // The arguments are joined with spaces so that one search finds the verb wherever it
            // stands: delete for remove all, add for install.
            const std::string words = [&] {
                std::string all;
                for (const auto& w : argv) all += w + " ";
                return all;
            }();
            EXPECT_NE(words.find(remove ? "delete" : "add"), std::string::npos) << words;
            QMessageBox* box = alertOf(s);
            if (row.alert) {
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text(), *row.alert);
                answer(*box, "ok");
            } else {
                EXPECT_EQ(box, nullptr);
            }
            EXPECT_TRUE(s.installButton()->isEnabled());
            // Removing the queues in CUPS does not forget the printers: both entries remain,
            // whatever the outcome was.
            EXPECT_EQ(model_->book()->all().size(), 2u) << "the book is kept";
        }
    }
}

// The screen is made anew each time its tab shows; one made while a set-up still runs offers none,
// and the set-up still ends in the model.
TEST_F(SettingsTab, AScreenMadeWhileASetUpRunsOffersNoneUntilItEnds) {
    makeViewsModel();
    // Held so that the set-up is still running while the tab is left and opened again.
    runner_.hold();
    click(settings().installButton());
    ASSERT_TRUE(runUntil([&] { return runner_.runs().size() == 1; }));
    shell_.setTab(Tab::about);
    settle();
    SettingsScreen& again = settings();
    // busy() speaks for a set-up begun on this very screen, hence false here. The buttons are off
    // all the same, because the model knows that one is running.
    EXPECT_FALSE(again.busy());
    EXPECT_FALSE(again.installButton()->isEnabled());
    EXPECT_FALSE(again.removeButton()->isEnabled());
    runner_.release();
    // Waits on the model and not on the screen, whose busy() is false already and would end the
    // wait at once.
    ASSERT_TRUE(runUntil([&] { return !model_->setupRunning(); }));
    settle();
    EXPECT_TRUE(again.installButton()->isEnabled());
    EXPECT_EQ(alertOf(again), nullptr) << "the result of a set-up started by another screen is not shown here";
    EXPECT_EQ(model_->book()->all().size(), 1u) << "install put printer 1 into the empty book";
    EXPECT_EQ(runner_.runs().size(), 1u);
}

TEST_F(SettingsTab, RemovingAllIsRefusedWhileATestPrinterPrints) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    setQueues({"Zavren_Orlix"});
    // Paper runs out on the first page: the job is held there until a person helps.
    FaultScript paperOut;
    paperOut.kind = PrinterFault::paperOut;
    paperOut.atPage = 1;
    // The fault is scripted before the service starts, so the first page already meets it.
    testPorts_->script("AB12", paperOut);
    start();
    SettingsScreen& s = settings();
    const JobRecord job = print(1, "long");
    ASSERT_TRUE(runUntil([&] { return stateOf(job.id) == JobState::held; }));
    // A held job still counts as printing, and that is what the removal is refused for.
    ASSERT_TRUE(model_->isPrinting(1));
    click(s.removeButton());
    QMessageBox* box = alertOf(s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "A printer is still printing. Wait until it finishes, then remove the queues.");
    EXPECT_TRUE(box->informativeText().isEmpty()) << "no confirmation";
    // The refusal has a single way out, and after it no command may have reached the
    // administrator.
    answer(*box, "ok");
    EXPECT_TRUE(runner_.runs().empty());
    // The job would otherwise stay held, as nobody adds paper in this test.
    model_->service()->cancel(job.id);
}

// The darkness saved on this screen reaches the print service's copy of the settings: one grey page
// printed at −5 and then at +5 comes out of the test printer with fewer, then more black dots.
TEST_F(SettingsTab, DarknessSavedHereChangesTheDotsOnPaper) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    SettingsScreen& s = settings();
    std::vector<std::int64_t> dots;
    // The same page is printed twice through one screen and one running service, so the saved
    // darkness is what differs between the two counts.
    for (const int darkness : {-5, 5}) {
        SCOPED_TRACE(darkness);
        s.slider()->setValue(darkness);
        click(s.saveButton());
        ASSERT_EQ(storedConfig().at("darkness"), darkness);
        clock_->advance(1.0);
        test::TinyPage page;
        page.mediaBox = "0 0 200 200";
        // A square of 160 points in mid grey with a margin of 20 on each side. Half grey leaves
        // room in both directions; solid black could not get darker, nor bare paper lighter.
        page.content = "0.5 g 20 20 160 160 re f";
        // Adding ten keeps the minus sign out of the file name: -5 gives grey5.pdf and 5 gives
        // grey15.pdf, so the second job does not overwrite the first one's file.
        const std::string path = AppPaths::incomingDir() + "/grey" + std::to_string(darkness + 10) + ".pdf";
        std::ofstream(path, std::ios::binary) << test::tinyPdf({page});
        const JobRecord job = model_->service()->submit(path, "grey", 1, 1);
        ASSERT_TRUE(runUntil([&] { return stateOf(job.id) == JobState::printed; }, std::chrono::seconds(90)));
        // The raster holds one bit per dot, set for black, so the set bits of its bytes add up to
        // the black dots. back() takes the latest print, which is the job just awaited.
        const std::int64_t black = testPorts_->inspect("AB12", [](test::TestPorts::Unit& u) {
            std::int64_t n = 0;
            for (const std::uint8_t byte : u.printer.printed().back().raster) n += std::popcount(byte);
            return n;
        });
        dots.push_back(black);
    }
    ASSERT_EQ(dots.size(), 2u);
    // Checked first, because with a count of zero the comparison below would pass on a single dot.
    EXPECT_GT(dots[0], 0);
    // Far apart, not just apart: the two ends of the scale.
    EXPECT_GT(dots[1], dots[0] + dots[0] / 5) << "at -5: " << dots[0] << ", at +5: " << dots[1];
}

} // namespace
} // namespace orlix::views
