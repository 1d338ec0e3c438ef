// The printer picker and the new-printer card with its replace list, through the real model: rows and
// their looks, choosing a printer, binding a new printer by Use, Add and Replace, and a long list
// that scrolls inside the window.
#include "PrinterTabKit.hpp"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "App/Overlays/PanelTitle.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "App/Overlays/Overlay.hpp"
#include "App/PrinterScreen/PickerList.hpp"
#include "App/PrinterScreen/PrinterTile.hpp"
#include "App/PrinterScreen/ReplaceList.hpp"
#include "App/Theme/Pill.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Puts the widget under the pointer without moving the real one. The event is handled before
// sendEvent returns, so callers can read the hover look at once.
void hoverOn(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &enter);
}
void hoverOff(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

// Keeps the buttons' order, so comparing the result with a list checks order and wording together.
QStringList texts(const std::vector<ZavrenButton*>& buttons) {
    QStringList t;
    for (auto* b : buttons) t << b->text();
    return t;
}

} // namespace

class Picker : public PrinterTab {
protected:
    // Opens the popover as a person does, through the name on the current card. The list may be
    // null if it did not open, so callers that use it assert it first.
    PickerList* openPicker(PrinterScreen& screen) {
        click(screen.currentCard()->nameButton());
        return screen.pickerList();
    }
};

TEST_F(Picker, RowsAndTheirLooks) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    model_->book()->put(2, "Spare", "");
    printer(3, "EF56", "Lab");
    // The entry keeps its serial while the port goes away, which gives a printer that is bound but
    // unplugged.
    testPorts_->detach("EF56");
    // Two new printers, so the service binds neither to the waiting entry by itself.
    testPorts_->attach("NEW7");
    testPorts_->attach("NEW8");
    queues({1, 2, 3});
    start();
    PrinterScreen& screen = showTab();
    PickerList* list = openPicker(screen);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(screen.pickerOpen());
    EXPECT_EQ(list->heading()->shown(), "3 PRINTERS");
    const auto rows = list->rows();
    // Three entries and two new printers make five rows, entries first. The assertion stops the
    // test before a short list is indexed.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4]->fields().sub, "NEW8");
    struct Want {
        QString name, sub;
        bool current, usb, dot;
        std::optional<QString> pill;
    };
    const Want want[] = {
        {"Desk", "AB12", true, true, true, QString("On show")},
        {"Spare", "No printer assigned yet", false, false, true, std::nullopt},
        {"Lab", "EF56", false, false, true, std::nullopt}, // bound, unplugged: no chip
        {"New Orlix printer", "NEW7", false, true, false, QString("New")},
    };
    // The fifth row, NEW8, differs from the fourth by its serial, which was checked above, so four
    // expectations are enough.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name.toStdString());
        const auto& f = rows[i]->fields();
        EXPECT_EQ(f.name, want[i].name);
        EXPECT_EQ(f.sub, want[i].sub);
        EXPECT_EQ(f.current, want[i].current);
        EXPECT_EQ(rows[i]->showsUsb(), want[i].usb);
        EXPECT_EQ(rows[i]->showsDot(), want[i].dot);
        EXPECT_EQ(f.pill ? std::optional<QString>(f.pill->first) : std::nullopt, want[i].pill);
        EXPECT_EQ(rows[i]->tile()->gradient(), want[i].current);
        hoverOff(rows[i]); // in a real X server the pointer may rest on a row
        // At rest the current row alone has a tint; the others have no background at all. Under
        // the pointer both kinds take the same darker colour, so hover wins over current.
        EXPECT_EQ(rows[i]->background(), want[i].current ? std::optional<QColor>(hexColor(0xFFF6ECF6)) : std::nullopt);
        hoverOn(rows[i]);
        EXPECT_EQ(rows[i]->background(), hexColor(0xFFF3E6F3));
        hoverOff(rows[i]);
    }
    // The table above compares the pill's words, not its colour, so the colours are checked here.
    EXPECT_EQ(rows[0]->fields().pill->second, Zavren::good);
    EXPECT_EQ(rows[3]->fields().pill->second, Zavren::busy);
    EXPECT_EQ(rows[1]->fields().dot, Zavren::gray); // unbound: offline
    // The pointer over a row survives a revision: the row is kept, not made again.
    hoverOn(rows[2]);
    // Attaching changes the port list, and the USB pass after it makes the service notice. `rows`
    // was read before that pass, so equal pointers afterwards mean that the row widget was kept.
    testPorts_->attach("EF56");
    model_->service()->tickUsb();
    settle();
    EXPECT_EQ(list->rows()[2], rows[2]);
    EXPECT_TRUE(rows[2]->hover());
    EXPECT_TRUE(rows[2]->showsUsb()); // plugged in while the picker is open

    // A new printer's row only closes the list.
    const auto config = fileText(AppPaths::configFile());
    // The file's text was taken just before the click. Equal text afterwards shows that no
    // selection was saved.
    click(rows[3]);
    EXPECT_FALSE(screen.pickerOpen());
    EXPECT_EQ(fileText(AppPaths::configFile()), config);
}

TEST_F(Picker, ChoosingAPrinter) {
    struct Case {
        const char* name;
        std::int64_t chosen;
        std::string selectedSerial; // in config.json afterwards
        std::int64_t shown;         // the printer the card shows afterwards
        bool saved;
    };
    // The last case separates choice from display: entry 2 is chosen, an empty serial is saved,
    // and the card shows entry 1.
    const Case cases[] = {
        {"the current printer: nothing changes", 1, "AB12", 1, false},
        {"another printer", 3, "EF56", 3, true},
        {"an entry without a serial: an empty selected serial, the first bound entry shows", 2, "", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        printer(1, "AB12", "Desk");
        model_->book()->put(2, "Spare", "");
        printer(3, "EF56", "Lab");
        queues({1, 2, 3});
        start();
        // Starts each round from a known selection. The revision is read after this, so the rise
        // checked below comes from the click and not from the preparation.
        model_->select(*model_->book()->byNumber(1));
        PrinterScreen& screen = showTab();
        const auto rev = model_->rev();
        PickerList* list = openPicker(screen);
        ASSERT_NE(list, nullptr);
        // The row is found by the entry's number, not by its place in the list.
        click(list->entryRow(c.chosen));
        EXPECT_FALSE(screen.pickerOpen());
        settle();
        // Read back from disk, so this proves that the choice was saved and not merely held in the
        // model.
        EXPECT_EQ(AppConfig::load(AppPaths::configFile()).selectedSerial, c.selectedSerial);
        EXPECT_EQ(model_->selected()->number, c.shown);
        // Compares two truths: the revision must rise when a choice is saved and must stay put
        // when the current printer is picked again.
        EXPECT_EQ(model_->rev() > rev, c.saved);
        EXPECT_EQ(screen.currentCard()->nameLabel()->text(),
                  QString::fromStdString(model_->book()->byNumber(c.shown)->queueName));
        nextCase();
    }
}

TEST_F(Picker, ALongListScrollsInsideTheWindow) {
    makeViewsModel();
    std::vector<std::int64_t> numbers;
    for (int n = 1; n <= 12; ++n) {
        model_->book()->put(n, "Printer " + std::to_string(n), "");
        numbers.push_back(n);
    }
    queues(numbers);
    start();
    PrinterScreen& screen = showTab();
    PickerList* list = openPicker(screen);
    ASSERT_NE(list, nullptr);
    Overlay* popover = screen.pickerOverlay();
    const QRect frame = popover->frame()->geometry();
    // The button's lower edge is turned into window coordinates. Comparing it with the popover
    // frame's geometry relies on the overlay starting at the window's top left corner.
    const QPoint anchorBottom = screen.currentCard()->nameButton()->mapTo(
        window_.get(), QPoint(0, screen.currentCard()->nameButton()->height()));
    EXPECT_EQ(frame.top(), anchorBottom.y());
    // The qualified call takes QWidget's height even if the window's class has a member of the
    // same name.
    EXPECT_LE(frame.bottom(), window_->QWidget::height() - Overlay::margin);
    EXPECT_GE(frame.width(), PickerList::minWidth);
    QScrollBar* bar = popover->scroller()->verticalScrollBar();
    // A range above zero means that the list is taller than its viewport. Without this, the check
    // on the last row would pass with no scrolling at all.
    EXPECT_GT(bar->maximum(), 0);
    ListRow* last = list->entryRow(12);
    popover->scroller()->ensureWidgetVisible(last);
    settle();
    // Maps the last row's lowest pixel line into the viewport, to show that the whole row was
    // scrolled into view and not just its top.
    const QPoint lastInViewport = last->mapTo(popover->scroller()->viewport(), QPoint(0, last->height() - 1));
    EXPECT_LE(lastInViewport.y(), popover->scroller()->viewport()->height());
    screenshot(*window_, "printer-picker-12-en");
    click(last);
    EXPECT_FALSE(screen.pickerOpen());
    // Escape closes the popover too.
    openPicker(screen);
    // Asserted so that the Escape check can't pass on a popover that never opened again.
    ASSERT_TRUE(screen.pickerOpen());
    QTest::keyClick(screen.pickerOverlay(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(screen.pickerOpen());
}

// The button rules these cases pin down: one Use button for each waiting entry, then Add, and
// Replace only when no entry waits. Use buttons are primary; Add is primary when there is no Use
// button to take that role.
TEST_F(Picker, TheNewPrinterCard) {
    struct Case {
        const char* name;
        std::vector<std::string> waiting; // names of entries without a serial (besides "Desk", which is bound)
        std::vector<std::string> fresh;   // new serials plugged in
        QStringList buttons;              // of the first block
        std::vector<bool> primary;
        QString subEnd;
    };
    const Case cases[] = {
        {"two new, one waiting",
         {"Spare"},
         {"NEW1", "NEW2"},
         {"Use for “Spare”", "Add as a new printer"},
         {true, false},
         "Choose the CUPS printer that prints to it."},
        {"one new, none waiting",
         {},
         {"NEW1"},
         {"Add as a new printer", "Replace an old printer…"},
         {true, false},
         "Add it as another printer, or let it replace one you have."},
        {"two new, two waiting",
         {"Spare", "Old"},
         {"NEW1", "NEW2"},
         {"Use for “Spare”", "Use for “Old”", "Add as a new printer"},
         {true, true, false},
         "Choose the CUPS printer that prints to it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        printer(1, "AB12", "Desk");
        // "Desk" has number 1, so waiting entries start at 2. After the loop `n` is one past the
        // last number used: two waiting entries leave it at 4, and the queues are 1, 2 and 3.
        std::int64_t n = 2;
        for (const auto& w : c.waiting) model_->book()->put(n++, w, "");
        for (const auto& s : c.fresh) testPorts_->attach(s);
        std::vector<std::int64_t> numbers;
        for (std::int64_t i = 1; i < n; ++i) numbers.push_back(i);
        queues(numbers);
        start();
        PrinterScreen& screen = showTab();
        NewPrinterCard* card = screen.newPrinterCard();
        EXPECT_EQ(card->serials(), c.fresh);
        // Each new printer has a block of its own, and before any choice is made all blocks offer
        // the same buttons.
        for (const auto& serial : c.fresh) {
            const auto buttons = card->buttons(serial);
            EXPECT_EQ(texts(buttons), c.buttons);
            // The text comparison above doesn't stop the test on failure, so the loop is bounded
            // by both lists to avoid reading past the shorter one.
            for (std::size_t i = 0; i < buttons.size() && i < c.primary.size(); ++i)
                EXPECT_EQ(buttons[i]->primary(), c.primary[i]);
            EXPECT_TRUE(card->subText(serial)->text().startsWith(QString("Serial ") + QString::fromStdString(serial)));
            EXPECT_TRUE(card->subText(serial)->text().endsWith(c.subEnd));
        }
        // This holds for the first case alone, where "Spare" is entry 2 and both NEW1 and NEW2 are
        // plugged in.
        if (c.waiting.size() == 1) {
            // Use binds the first new printer to the waiting entry and shows it; the other block then adds or replaces.
            click(card->buttons("NEW1")[0]);
            settle();
            EXPECT_EQ(model_->book()->byNumber(2)->serial, "NEW1");
            EXPECT_EQ(model_->selected()->number, 2);
            EXPECT_EQ(AppConfig::load(AppPaths::configFile()).selectedSerial, "NEW1");
            EXPECT_EQ(card->serials(), std::vector<std::string>{"NEW2"});
            // Binding NEW1 used up the last waiting entry, so NEW2's block loses its Use button,
            // gains Replace, and Add becomes primary.
            EXPECT_EQ(texts(card->buttons("NEW2")), (QStringList{"Add as a new printer", "Replace an old printer…"}));
            EXPECT_TRUE(card->buttons("NEW2")[0]->primary());
            // Binding a serial to an entry that already exists runs no command, unlike adding a
            // printer, which runs the setup tool.
            EXPECT_TRUE(runner_.runs().empty());
        }
        nextCase();
    }
}

TEST_F(Picker, AddingANewPrinter) {
    for (const auto& c : adminOutcomes("lpadmin: bad PPD")) {
        SCOPED_TRACE(c.name);
        makeViewsModel();
        printer(1, "AB12", "Desk");
        testPorts_->attach("NEW1");
        testPorts_->attach("NEW2");
        queues({1});
        start();
        PrinterScreen& screen = showTab();
        NewPrinterCard* card = screen.newPrinterCard();
        // The answer has to be set before the click, because the click starts the run that
        // receives it.
        adminAnswers(c.exitCode, c.error);
        // Holds the command open so that the busy state can be looked at. Until release() the
        // setup can't finish, and the checks in between don't depend on timing.
        runner_.hold();
        // Earlier steps may have run commands, so the new run is found by its position after this
        // count.
        const auto runsBefore = runner_.runs().size();
        click(card->buttons("NEW1")[0]);
        ASSERT_TRUE(runner_.waitForRuns(runsBefore + 1));
        settle();
        // The buttons of both blocks are disabled, not just those of the clicked one, so a second
        // setup can't be started from this card while the first is running.
        for (const auto& serial : {"NEW1", "NEW2"}) {
            for (auto* b : card->buttons(serial)) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        }
        EXPECT_FALSE(screen.installCard()->isVisible());
        runner_.release();
        ASSERT_TRUE(runUntil([&] { return !model_->setupRunning(); }));
        settle();
        // Entry 1 exists, so the new printer is given number 2, and that number also appears in
        // the queue's name.
        EXPECT_EQ(runArgs(runsBefore), (std::vector<std::string>{"add", "2", "Zavren Orlix (2)"}));
        // An outcome without an alert is a success. On any other, NEW1 must not be in the book,
        // the selection stays on AB12, and both new printers are still offered.
        const bool done = !c.alert;
        EXPECT_EQ(model_->book()->bySerial("NEW1").has_value(), done);
        EXPECT_EQ(model_->selected()->serial, done ? "NEW1" : "AB12");
        const std::vector<std::string> stillNew =
            done ? std::vector<std::string>{"NEW2"} : std::vector<std::string>{"NEW1", "NEW2"};
        EXPECT_EQ(card->serials(), stillNew);
        // The other block must come back to life whatever the outcome, or a failed setup would
        // leave the card stuck.
        for (auto* b : card->buttons("NEW2")) EXPECT_TRUE(b->isEnabled());
        if (c.alert) {
            QMessageBox* alert = shown(screen.messageBox());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->text(), *c.alert);
            answer(alert, "OK");
        } else {
            EXPECT_EQ(screen.messageBox(), nullptr);
        }
        nextCase();
    }
}

TEST_F(Picker, ReplacingAnOldPrinter) {
    makeViewsModel();
    printer(1, "AB12", "Desk {1}");
    // Bound but not plugged in, so the replace list is shown to offer entries whether or not their
    // printer is connected.
    model_->book()->put(2, "Hall", "CD34");
    testPorts_->attach("NEW1");
    queues({1, 2});
    start();
    PrinterScreen& screen = showTab();
    NewPrinterCard* card = screen.newPrinterCard();
    // No entry waits for a printer, so the buttons are Add and then Replace; index 1 opens the
    // list.
    click(card->buttons("NEW1")[1]);
    ReplaceList* list = card->replaceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->heading()->shown(), "REPLACE WHICH PRINTER?");
    EXPECT_EQ(list->row(1)->fields().sub, "Serial AB12");
    EXPECT_EQ(list->row(2)->fields().sub, "Serial CD34");
    // AB12 is plugged in and its entry is current, yet the row has no USB chip, dot or pill: the
    // replace list shows names and serials without their state.
    EXPECT_FALSE(list->row(1)->showsUsb());
    EXPECT_FALSE(list->row(1)->showsDot());
    EXPECT_EQ(list->row(1)->fields().pill, std::nullopt);

    // A row only asks; Cancel leaves the list open.
    click(list->row(1));
    QMessageBox* ask = shown(list->confirmation());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), "Replace an old printer…");
    // The name's own "{1}" stays as typed: placeholders are filled in one pass.
    EXPECT_EQ(ask->informativeText(),
              "From now on “Desk {1}” prints to the new printer (serial NEW1) instead of the old "
              "one (serial AB12). Jobs waiting for it go to the new printer.");
    screenshot(*window_, "printer-replace-list-en");
    screenshot(*ask, "printer-replace-ask-en");
    answer(ask, "Cancel");
    // Cancel clears the pending question as well as closing the box, so the same row can be asked
    // about again below.
    EXPECT_FALSE(list->asking().has_value());
    EXPECT_NE(card->replaceList(), nullptr);
    EXPECT_EQ(model_->book()->byNumber(1)->serial, "AB12");

    click(list->row(1));
    ask = shown(list->confirmation());
    answer(ask, "Replace");
    settle();
    // The entry keeps its number and name and just its serial changes. Its queue needs no new
    // setup, which is why no command has run by the end of this step.
    EXPECT_EQ(model_->book()->byNumber(1)->serial, "NEW1");
    EXPECT_EQ(model_->selected()->number, 1);
    EXPECT_EQ(card->replaceOverlay(), nullptr);
    EXPECT_TRUE(logged("printers: \"Desk {1}\" now prints to NEW1"));
    EXPECT_TRUE(runner_.runs().empty());
    // The old printer is still plugged in: its serial belongs to nobody now, so it is new again.
    model_->service()->tickUsb();
    settle();
    // No entry is without a serial at this point, so the USB pass has nothing to bind AB12 to and
    // offers it as new. NEW1 has left the card because entry 1 now holds it.
    EXPECT_EQ(card->serials(), std::vector<std::string>{"AB12"});
}

TEST_F(Picker, AnUnboundEntryInTheReplaceListShowsADash) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    model_->book()->put(2, "Spare", "");
    start();
    QWidget host;
    host.resize(400, 300);
    // Stays empty until the replace handler is called, so the final check proves both that it was
    // called and with which number.
    std::optional<std::int64_t> replaced;
    // While an entry waits, the new-printer card offers Use in place of Replace, so the list is
    // built directly here. The handler records the number and changes nothing in the book.
    auto* list = new ReplaceList(
        *model_, "NEW1", [&](std::int64_t n) { replaced = n; }, {}, &host);
    host.show();
    settle();
    EXPECT_EQ(list->row(2)->fields().sub, "No printer assigned yet");
    click(list->row(2));
    QMessageBox* ask = shown(list->confirmation());
    ASSERT_NE(ask, nullptr);
    // The row says in words that no printer is assigned, whereas the question has a slot for the
    // old serial and fills it with an en dash, so the brackets are not left empty.
    EXPECT_TRUE(ask->informativeText().contains("instead of the old one (serial \u2013)"))
        << ask->informativeText().toStdString();
    answer(ask, "Replace");
    EXPECT_EQ(replaced, 2);
}
