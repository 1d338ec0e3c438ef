// The printer tab through the real model on test printers: what it shows in each state of the book,
// the plugged-in printers and CUPS, removing a printer, installing or repairing the queues, and a
// set-up that outlives the screen that started it.
#include "PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace orlix;
using namespace orlix::views;

namespace {

// A snapshot of the visible parts of the tab, taken as plain values so that a case can state its
// whole expectation in one line. An empty countLine means the line is hidden, not that its text is
// blank.
struct Shown {
    QString name;
    std::optional<QString> countLine;
    bool triangle = false;
    bool rename = false;
    bool remove = false;
    bool newCard = false;
    std::optional<std::pair<QString, QString>> install; // title and button; none: the fact cards
};

// Builds the count line the way the card spells it, with the separator only between parts: "2
// printers" and "click to choose" become one text with a middle dot and two spaces on each side.
QString line(const std::vector<QString>& parts) {
    QString s;
    for (const auto& p : parts) s += (s.isEmpty() ? "" : QStringLiteral("  \u00B7  ")) + p;
    return s;
}

// Reads the live widgets into a Shown. Texts of hidden parts are left out, since a hidden label
// may still hold an old text.
Shown seen(PrinterScreen& screen) {
    CurrentCard& card = *screen.currentCard();
    Shown s;
    s.name = card.nameLabel()->text();
    if (card.countLabel()->isVisibleTo(&card)) s.countLine = card.countLabel()->text();
    // Visibility is asked relative to the card, so the answer does not depend on whether the
    // window itself is on show.
    s.triangle = card.triangle()->isVisibleTo(&card);
    s.rename = card.renameButton()->isVisibleTo(&card);
    s.remove = card.removeButton()->isVisibleTo(&card);
    s.newCard = screen.newPrinterCard()->isVisibleTo(&screen);
    if (screen.installCard()->isVisibleTo(&screen)) {
        s.install = std::make_pair(screen.installCard()->title()->text(), screen.installCard()->button()->text());
    }
    // The install card and the fact cards take turns: exactly one of the two must show. Checking
    // it here covers every state that is read through this helper.
    EXPECT_EQ(screen.printerCard()->isVisibleTo(&screen), !s.install.has_value());
    return s;
}

// Compares field by field with EXPECT, so one run reports all the differences of a case and not
// only the first.
void expectShown(const Shown& got, const Shown& want) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.countLine, want.countLine);
    EXPECT_EQ(got.triangle, want.triangle);
    EXPECT_EQ(got.rename, want.rename);
    EXPECT_EQ(got.remove, want.remove);
    EXPECT_EQ(got.newCard, want.newCard);
    EXPECT_EQ(got.install, want.install);
}

// Looks rows up by their label in the window's language. Reading a label that is not there through
// [] yields a default row, so a missing row fails the comparison with its expected text. Of two
// rows with the same label the later one wins.
std::map<QString, FactCard::Row> rowsByLabel(FactCard* card) {
    std::map<QString, FactCard::Row> rows;
    for (const auto& r : card->rows()) rows[r.label] = r;
    return rows;
}

} // namespace

// The table pairs a way to fill the book, ports and queues with the whole picture expected. Each
// case is set up between makeViewsModel() and start(), so the first drawing already meets the
// finished state.
TEST_F(PrinterTab, WhatTheScreenShowsInEachState) {
    const auto install = std::make_pair(QString("No printer set up yet"), QString("Install"));
    struct Case {
        const char* name;
        std::function<void()> setup;
        Shown want;
    };
    // The lambdas capture the fixture and not the model, because every case makes a new model_.
    // Queues are listed by printer number, so two printers both called "Desk" stay distinct: the
    // missing queue raises the triangle, but the card offers no Repair. When CUPS does not answer,
    // its queues are unknown rather than missing, so neither triangle nor Repair shows; the lister
    // would sleep 30 seconds and is given up after 300 milliseconds.
    const Case cases[] = {
        {"empty book", [] {}, {"No printer set up yet", std::nullopt, false, false, false, false, install}},
        {"empty book, a new printer plugged in",
         [this] { testPorts_->attach("NEW1"); },
         {"No printer set up yet", std::nullopt, true, false, false, false, install}},
        {"one printer",
         [this] {
             printer(1, "AB12", "Desk");
             queues({1});
         },
         {"Desk", "1 printer", false, true, true, false, std::nullopt}},
        {"three printers and two new ones",
         [this] {
             printer(1, "AB12", "Desk");
             printer(2, "CD34", "Hall");
             printer(3, "EF56", "Lab");
             testPorts_->attach("NEW1");
             testPorts_->attach("NEW2");
             queues({1, 2, 3});
         },
         {"Desk", line({"3 printers", "2 new", "click to choose"}), true, true, true, true, std::nullopt}},
        {"the selected printer's queue is missing",
         [this] {
             printer(1, "AB12", "Desk");
             printer(2, "CD34", "Hall");
             queues({2});
         },
         {"Desk", line({"2 printers", "click to choose"}), true, false, true, false,
          std::make_pair(QString("“Desk” is not in CUPS"), QString("Repair"))}},
        {"a missing queue of the same name as the selected printer's",
         [this] {
             model_->book()->put(1, "Desk", "");
             printer(2, "CD34", "Desk");
             queues({2});
         },
         {"Desk", line({"2 printers", "click to choose"}), true, true, true, false, std::nullopt}},
        {"CUPS does not answer in time",
         [this] {
             printer(1, "AB12", "Desk");
             const auto stuck = test::writeLister(dir_ / "cups", "stuck", "exec sleep 30\n");
             cups_->tools().listerPath = stuck.string();
             cups_->tools().listerLimit = std::chrono::milliseconds(300);
         },
         {"Desk", "1 printer", false, true, true, false, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        c.setup();
        start();
        PrinterScreen& screen = showTab();
        expectShown(seen(screen), c.want);
        // Needed for more than the book: it also puts back the fake lister and its time limit,
        // which the case with the stuck lister changes.
        nextCase();
    }
}

// One printer is taken through its states in a row: free, in use by another program, held for
// paper, and finally without a serial. Each step starts from what the one before left, so the
// steps cannot be reordered freely.
TEST_F(PrinterTab, TheFactCardsFollowThePrinter) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    // An entry without a serial is needed at the end, when printer 1 loses its serial too and
    // there is no assigned entry left to show.
    model_->book()->put(2, "Spare", "");
    queues({1, 2});
    start();
    PrinterScreen& screen = showTab();
    // These maps are copies of the rows at this moment; they do not follow the cards and are read
    // again after each change.
    auto facts = rowsByLabel(screen.printerCard());
    auto cable = rowsByLabel(screen.cableCard());
    EXPECT_EQ(facts["Model"].value, "Orlix");
    EXPECT_EQ(facts["Serial number"].value, "AB12");
    EXPECT_EQ(facts["Serial number"].color, std::nullopt);
    EXPECT_EQ(facts["Today"].value, "0 jobs · 0 sheets");
    EXPECT_EQ(cable["Name in print dialogs"].value, "Desk");
    EXPECT_EQ(cable["Cable"].value, "Connected");
    EXPECT_EQ(cable["Cable"].color, hexColor(0xFF1F7A34));
    EXPECT_EQ(cable["Port"].value, "Free");
    EXPECT_EQ(cable["Port"].color, std::nullopt);

    // Another program holds the printer's interface at the last look: "In use by another program" in amber.
    testPorts_->setBusy("AB12", true);
    model_->service()->requestLook("AB12");
    // The look is stored before the model hears of it: wait for the card, which redraws on the model's news.
    ASSERT_TRUE(runUntil([&] {
        const auto look = model_->service()->look("AB12");
        return look && look->busy && rowsByLabel(screen.cableCard())["Port"].value == "In use by another program";
    }));
    cable = rowsByLabel(screen.cableCard());
    EXPECT_EQ(cable["Port"].value, "In use by another program");
    EXPECT_EQ(cable["Port"].color, Zavren::amberText);
    // The interface has to be free again, and a new look has to confirm it, before the job below
    // is printed; otherwise the printer would still count as in use by another program.
    testPorts_->setBusy("AB12", false);
    model_->service()->requestLook("AB12");
    ASSERT_TRUE(runUntil([&] {
        const auto look = model_->service()->look("AB12");
        return look && !look->busy;
    }));

    // A job held for paper holds the port too: "Printing" in purple.
    testPorts_->script("AB12", FaultScript{PrinterFault::paperOut, 1});
    // The record is a copy from the moment of printing; its later state has to be asked for by its
    // id.
    const JobRecord job = print(1, "Held");
    ASSERT_TRUE(runUntil([&] {
        // Both are waited for, since the job's state can change before the card has been drawn
        // again.
        return stateOf(job.id) == JobState::held && rowsByLabel(screen.cableCard())["Port"].value == "Printing";
    })) << rawValue(stateOf(job.id));
    cable = rowsByLabel(screen.cableCard());
    EXPECT_EQ(cable["Port"].value, "Printing");
    EXPECT_EQ(cable["Port"].color, Zavren::purple);
    // A held job still counts as waiting although it already occupies the port.
    EXPECT_EQ(cable["Jobs waiting"].value, "1");
    model_->service()->cancel(job.id);
    testPorts_->releaseAll();
    // The job must have ended before the printer is taken from its entry, so that the last part
    // looks at an entry without work in progress.
    ASSERT_TRUE(runUntil([&] { return model_->service()->jobs->get(job.id)->isTerminal(); }))
        << rawValue(stateOf(job.id));

    // An entry without a serial (the only kind left, so the first one shows): unassigned, not
    // connected, no port, whatever the service knows of the printer still plugged in.
    model_->book()->unbind(1);
    model_->select(*model_->book()->byNumber(2));
    settle();
    // Entry 2 was the one chosen, yet entry 1 comes out as selected: neither has a serial to be
    // remembered by, so the first entry stands in.
    ASSERT_EQ(model_->selected()->number, 1);
    facts = rowsByLabel(screen.printerCard());
    cable = rowsByLabel(screen.cableCard());
    EXPECT_EQ(facts["Serial number"].value, "No printer assigned yet");
    EXPECT_EQ(facts["Serial number"].color, Zavren::factLabel);
    EXPECT_EQ(cable["Cable"].value, "Not connected");
    EXPECT_EQ(cable["Cable"].color, Zavren::factLabel);
    // A dash and not "Free": without an assigned printer there is no port whose state could be
    // told.
    EXPECT_EQ(cable["Port"].value, "\u2013");
    EXPECT_EQ(facts["State"].color, Zavren::factLabel);
    EXPECT_EQ(cable["Name in print dialogs"].value, "Desk");
    EXPECT_EQ(model_->config().selectedSerial, "");
}

// Covers the three ways a removal can go: refused at once because the printer prints, refused
// after the question because a job started meanwhile, or carried out. The only printer is a case
// apart: it is unassigned, and its entry stays in the book.
TEST_F(PrinterTab, RemovingAPrinter) {
    struct Case {
        const char* name;
        int printers;              // 1 or 2; printer 2 is the one removed when there are two
        int waitingJobs;           // queued for the printer removed (its printer is unplugged)
        bool printing;             // a job of the printer removed prints when ✕ is clicked
        bool startsDuringQuestion; // a job starts while the confirmation is open
        QString confirm;           // the confirm button's text; empty: no confirmation
        QString textEnd;           // how the confirmation's text ends
        bool removed;              // the entry left the book
    };
    const Case cases[] = {
        {"the only printer", 1, 0, false, false, "Unassign", "the next Orlix plugged in is assigned to it.", false},
        {"one of two with waiting jobs", 2, 3, false, false, "Remove", "\n\n3 job(s) waiting for it will be canceled.",
         true},
        {"while it prints", 2, 0, true, false, "", "", false},
        {"a job starts during the confirmation", 2, 0, false, true, "Remove",
         "It will no longer appear in the Print dialog.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        printer(1, "AB12", "Desk");
        if (c.printers == 2) {
            model_->book()->put(2, "Hall", "CD34");
            testPorts_->attach("CD34");
            queues({1, 2});
        } else {
            queues({1});
        }
        // With two printers the second is removed, so the first must survive; with one printer the
        // only entry is the target.
        const std::int64_t gone = c.printers == 2 ? 2 : 1;
        const std::string goneSerial = gone == 2 ? "CD34" : "AB12";
        start();
        // The remove button acts on the selected printer, so the target has to be chosen before
        // the tab is shown.
        model_->select(*model_->book()->byNumber(gone));
        // The status look that choosing a printer asks for holds its port for a moment.
        ASSERT_TRUE(runUntil([&] { return model_->service()->look(goneSerial).has_value(); }));
        if (c.waitingJobs) {
            // Unplugging the printer and letting the service notice it comes before printing; with
            // the printer still there the jobs would print instead of waiting.
            testPorts_->detach(goneSerial);
            model_->service()->tickUsb();
            for (int i = 0; i < c.waitingJobs; ++i) print(gone, "Waiting " + std::to_string(i));
        }
        if (c.printing) {
            // The hang keeps the job printing for as long as the case needs, so the click on
            // remove surely meets a busy printer.
            testPorts_->setHang(goneSerial, true);
            print(gone, "Long");
            ASSERT_TRUE(runUntil([&] { return model_->isPrinting(gone); }));
        }
        PrinterScreen& screen = showTab();
        const auto runsBefore = runner_.runs().size();
        click(screen.currentCard()->removeButton(), screen.currentCard()->removeButton()->circle().center().toPoint());
        // No confirm text means no question is expected: the printer is busy, so the alert must
        // come straight away.
        if (c.confirm.isEmpty()) {
            QMessageBox* alert = shown(screen.messageBox());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->text(), "“Hall” is printing. Wait until it finishes, then remove it.");
            EXPECT_EQ(screen.removeBox(), nullptr);
            answer(alert, "OK");
            // Answering the alert must also clear the screen's message, or the alert would still
            // count as open.
            EXPECT_FALSE(screen.message().has_value());
        } else {
            QMessageBox* ask = shown(screen.removeBox());
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->text(), "Remove printer");
            EXPECT_TRUE(ask->informativeText().endsWith(c.textEnd)) << ask->informativeText().toStdString();
            // Both lists are sorted because the platform decides the order of the buttons.
            QStringList both{c.confirm, "Cancel"};
            both.sort();
            EXPECT_EQ(buttonTexts(ask), both);
            // Only a real removal is marked destructive; unassigning the single printer loses no
            // entry and gets the plain accept role.
            EXPECT_EQ(ask->buttonRole(buttonOf(ask, c.confirm)),
                      c.printers == 2 ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
            EXPECT_EQ(ask->buttonRole(buttonOf(ask, "Cancel")), QMessageBox::RejectRole);
            // The question was asked while the printer was idle. The job that starts now shows
            // that the check is made again on confirming, not only on the first click.
            if (c.startsDuringQuestion) {
                testPorts_->setHang(goneSerial, true);
                print(gone, "Started meanwhile");
                ASSERT_TRUE(runUntil([&] { return model_->isPrinting(gone); }));
            }
            answer(ask, c.confirm);
            if (c.startsDuringQuestion) {
                QMessageBox* alert = shown(screen.messageBox());
                ASSERT_NE(alert, nullptr);
                EXPECT_EQ(alert->text(), "“Hall” is printing. Wait until it finishes, then remove it.");
                answer(alert, "OK");
            } else if (c.removed) {
                // The entry leaves the book once the administrator run has succeeded, so waiting
                // for that also ensures the run is recorded when its arguments are read.
                ASSERT_TRUE(runUntil([&] { return !model_->book()->byNumber(gone); }));
                EXPECT_EQ(runArgs(runsBefore), (std::vector<std::string>{"delete", "2"}));
                EXPECT_TRUE(logged("printers: remove 2: done"));
                settle();
                EXPECT_EQ(screen.messageBox(), nullptr); // done shows nothing
                // Its waiting jobs are canceled by the removal.
                EXPECT_TRUE(runUntil([&] {
                    // Canceling may come after the entry has gone, so the jobs are polled. Those
                    // of other printers are passed over; each job of printer 2 must carry the
                    // removal's message.
                    for (const auto& j : model_->service()->jobs->all()) {
                        if (j.printer == 2 && j.messageKey != "job.printerremoved") return false;
                    }
                    return true;
                }));
            }
        }
        settle();
        EXPECT_EQ(model_->book()->byNumber(gone).has_value(), !c.removed);
        if (!c.removed && c.printers == 1) {
            EXPECT_EQ(model_->book()->byNumber(1)->serial, ""); // let go of its printer, queue kept
        }
        if (!c.removed && c.printers == 2) {
            // A refused removal must stop before the administrator is asked, so no run may have
            // been added.
            EXPECT_EQ(runner_.runs().size(), runsBefore);
        }
        nextCase();
    }
}

// Walks the first installation through done, declined and failed. The run is held in between to
// see the screen busy, then released to see how it ends.
TEST_F(PrinterTab, InstallingAndItsOutcomes) {
    for (const auto& c : adminOutcomes("lpadmin: Unauthorized")) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        start();
        PrinterScreen& screen = showTab();
        // The answer is set before the click and only delivered on release, so the outcome cannot
        // show early.
        adminAnswers(c.exitCode, c.error);
        runner_.hold();
        const auto runsBefore = runner_.runs().size();
        click(screen.installCard()->button());
        ASSERT_TRUE(runner_.waitForRuns(runsBefore + 1));
        settle();
        EXPECT_TRUE(screen.busy());
        EXPECT_FALSE(screen.installCard()->button()->isEnabled());
        runner_.release();
        ASSERT_TRUE(runUntil([&] { return !model_->setupRunning(); }));
        settle();
        // With an empty book the new entry gets number 1 and a default name, and the run is given
        // that same pair.
        EXPECT_EQ(runArgs(runsBefore), (std::vector<std::string>{"add", "1", "Zavren Orlix"}));
        EXPECT_FALSE(screen.busy());
        // The book's first printer is put in before the run, whatever the run's outcome.
        EXPECT_TRUE(model_->book()->byNumber(1).has_value());
        if (c.alert) {
            QMessageBox* alert = shown(screen.messageBox());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->text(), *c.alert);
            // Closing the alert clears the message, leaving the screen ready for another attempt.
            answer(alert, "OK");
            EXPECT_FALSE(screen.message().has_value());
        } else {
            EXPECT_EQ(screen.messageBox(), nullptr);
        }
        // Either way the person is not left stuck: the button works again, or the card has gone
        // because there is nothing more to install.
        EXPECT_TRUE(screen.installCard()->button()->isEnabled() || !screen.installCard()->isVisible());
        nextCase();
    }
}

// The set-up belongs to the model and not to the screen: it goes on when its screen is gone, a
// screen made later learns that it is running, and its end reaches nobody who no longer exists.
TEST_F(PrinterTab, ASetupOutlivesTheScreenThatStartedIt) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    // The book has a printer but CUPS has no queue for it, which is why the card offers Repair and
    // not Install.
    queues({});
    start();
    PrinterScreen& screen = showTab();
    ASSERT_EQ(seen(screen).install->second, "Repair");
    runner_.hold();
    click(screen.installCard()->button());
    // The run must really have begun before the tab changes; leaving earlier would not test a
    // set-up in progress.
    ASSERT_TRUE(runner_.waitForRuns(1));
    // The tab changes, and the window shows itself for a job on the test printer (tab 0).
    shell_.setTab(Tab::settings);
    settle();
    // Leaving the tab destroys its screen, so the reference named screen must not be used from
    // here on; every return to the tab fetches a new one.
    EXPECT_EQ(content_->printerScreen(), nullptr);
    PrinterScreen& again = showTab();
    EXPECT_TRUE(again.busy()); // a screen made while a set-up runs offers none
    EXPECT_FALSE(again.installCard()->button()->isEnabled());
    // Printing does not wait for the set-up: this job is finished while the administrator run is
    // still held.
    const JobRecord job = print(1, "Meanwhile");
    shell_.setTab(Tab::status);
    ASSERT_TRUE(runUntil([&] { return stateOf(job.id) == JobState::printed; }));
    runner_.release();
    // The log is the sign to wait for, because the screen that started the set-up can no longer
    // report its end.
    ASSERT_TRUE(runUntil([&] { return logged("printers: install: done"); }));
    settle();
    PrinterScreen& after = showTab();
    EXPECT_FALSE(after.busy());
    // A set-up that went well shows no alert, not even on a screen opened after it ended.
    EXPECT_EQ(after.messageBox(), nullptr);
}
