// The status model over records stored in the real job store, for a printer bound to a test printer:
// which job is live, which failed job is offered for continuing, the title and sub line, the colours,
// the facts and the queue.
#include "StatusKit.hpp"

#include <functional>

#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// What a case expects of the status model. The cases fill it by position, so a new field belongs
// at the end or every row must change. Text is QString because the expected lines hold non-ASCII
// characters and are joined with linkLostSub; the model's own strings are converted in check().
struct Want {
    HeroMode mode;
    QColor accent;
    QString title;
    QString sub;
    bool usbFlow = false;
    std::string live;    // "" for none
    std::string stopped; // "" for none
    bool continueEnabled = false;
};

// One row of the table: the USB state, the records to write and the expected result. `plugged` is
// used twice, to set up the test printer and as the expected value of the model's usb flag.
// `records` runs once the model exists and printer 1 is bound, since it writes into that model's
// job store.
struct Case {
    const char* what;
    bool plugged;
    std::function<void(StatusTest&)> records;
    Want want;
};

// Derives publicly from StatusTest so that a case's lambda can be handed the fixture itself and
// call put() and store() on it.
class StatusModelTest : public StatusTest {
public:
    // Computes the model once, from whatever the store holds at the call, and compares it field by
    // field. The checks do not stop at the first mismatch, so one run shows everything wrong with
    // a case, under its name. The accent is looked up from the mode, because the model carries a
    // mode and not a colour.
    void check(const Case& c) {
        SCOPED_TRACE(c.what);
        const StatusModel s = statusOf(*model_);
        EXPECT_EQ(s.mode, c.want.mode);
        EXPECT_EQ(StateLooks::hero(s.mode).accent, c.want.accent);
        EXPECT_EQ(QString::fromStdString(s.title), c.want.title);
        EXPECT_EQ(QString::fromStdString(s.sub), c.want.sub);
        EXPECT_EQ(s.usbFlow, c.want.usbFlow);
        // A missing job compares as "", so an empty expectation demands that there is no live job;
        // the stopped job works the same way.
        EXPECT_EQ(s.live ? s.live->id : "", c.want.live);
        EXPECT_EQ(s.stopped ? s.stopped->id : "", c.want.stopped);
        EXPECT_EQ(s.continueEnabled, c.want.continueEnabled);
        EXPECT_EQ(s.usb, c.plugged);
    }
};

// Starts with two spaces because it is appended directly to "4 of 10 sheets printed." in the cases
// below.
const QString linkLostSub = QStringLiteral("  Check the USB cable and the printer's power, then press Continue.");

} // namespace

// No printer is added here, so there is no entry to take a name or serial from, and both fact
// columns stay empty.
TEST_F(StatusModelTest, EmptyBookShowsThePrinterNotPluggedIn) {
    makeViewsModel();
    const StatusModel s = statusOf(*model_);
    EXPECT_EQ(s.mode, HeroMode::offline);
    EXPECT_EQ(StateLooks::hero(s.mode).accent, Zavren::gray);
    EXPECT_EQ(s.title, "Printer not plugged in");
    EXPECT_EQ(s.sub, "Connect the printer with a USB cable and turn it on.");
    EXPECT_TRUE(s.factsLeft.empty());
    EXPECT_TRUE(s.factsRight.empty());
    EXPECT_TRUE(s.queue.empty());
    EXPECT_FALSE(s.live || s.stopped || s.usb || s.usbFlow || s.continueEnabled);
}

TEST_F(StatusModelTest, LiveAndStoppedJobsTitlesAndColours) {
    // The sheet number in a title is the one being worked on: pagesPrinted plus one, held at the
    // page count. So 2 of 10 printed reads "Printing 3/10", while 10 and 14 both read "Printing
    // 10/10". With a count of 0 there is no fraction to show, and the title falls back to
    // "Receiving a document".
    const Case cases[] = {
        {"printing its third sheet of ten",
         true,
         [](StatusTest& t) { t.put("p", JobState::printing, 2, 10); },
         {HeroMode::printing, Zavren::purple, "Printing 3/10", "Doc p", true, "p", "", false}},
        {"after its tenth sheet the first number stays at ten",
         true,
         [](StatusTest& t) { t.put("p", JobState::printing, 10, 10); },
         {HeroMode::printing, Zavren::purple, "Printing 10/10", "Doc p", true, "p", "", false}},
        {"a record read back with more printed than pages",
         true,
         [](StatusTest& t) { t.put("p", JobState::printing, 14, 10); },
         {HeroMode::printing, Zavren::purple, "Printing 10/10", "Doc p", true, "p", "", false}},
        {"sending with a known count",
         true,
         [](StatusTest& t) { t.put("s", JobState::sending, 3, 10); },
         {HeroMode::receiving, Zavren::info, "Printing 4/10", "Doc s", true, "s", "", false}},
        {"rendering before its count is known",
         true,
         [](StatusTest& t) { t.put("r", JobState::rendering, 0, 0); },
         {HeroMode::receiving, Zavren::info, "Receiving a document", "Doc r", false, "r", "", false}},
        {"printed on another paper size",
         true,
         [](StatusTest& t) {
             // put() has already stored the record and returns a copy, so a change made to the
             // copy has to be stored again to reach the model.
             JobRecord r = t.put("o", JobState::printing, 0, 2);
             r.otherSize = true;
             t.store(r);
         },
         {HeroMode::printing, Zavren::purple, "Printing 1/2", "Doc o  \u00B7  other paper size, printed on A4", true,
          "o", "", false}},
        {"held with the printer out of paper",
         true,
         [](StatusTest& t) {
             // The state key decides what a held job looks like: this one gives the attention
             // mode, with the hint ahead of the document's name, and the USB flow stops although
             // the job is still live.
             JobRecord r = t.put("h", JobState::held, 1, 3);
             r.stateKey = "state.paper";
             t.store(r);
         },
         {HeroMode::attention, Zavren::busy, "Out of paper",
          "Load paper into the tray, then press the key on the printer.  \u00B7  Doc h", false, "h", "", false}},
        {"held while printing is paused: no hint, no name",
         true,
         [](StatusTest& t) {
             JobRecord r = t.put("h", JobState::held, 1, 3);
             r.stateKey = "state.paused";
             t.store(r);
         },
         {HeroMode::waiting, Zavren::info, "Paused", "", false, "h", "", false}},
        {"a queued job is not live",
         true,
         [](StatusTest& t) { t.put("q", JobState::queued, 0, 0); },
         {HeroMode::ready, Zavren::good, "Ready to print", "", false, "", "", false}},
        {"newest job lost its link at 4 of 10, printer on USB",
         true,
         [](StatusTest& t) {
             // An offered job moves from live to stopped: live is empty, stopped names it, and
             // Continue is enabled because the printer is on USB.
             JobRecord r = t.put("f", JobState::failed, 4, 10);
             r.messageKey = "job.linklost";
             t.store(r);
         },
         {HeroMode::error, Zavren::bad, "Connection lost while printing", "4 of 10 sheets printed." + linkLostSub,
          false, "", "f", true}},
        {"the same with the printer unplugged",
         false,
         [](StatusTest& t) {
             // Same record as the case before. Unplugging changes Continue alone; the mode, the
             // text and the offered job stay.
             JobRecord r = t.put("f", JobState::failed, 4, 10);
             r.messageKey = "job.linklost";
             t.store(r);
         },
         {HeroMode::error, Zavren::bad, "Connection lost while printing", "4 of 10 sheets printed." + linkLostSub,
          false, "", "f", false}},
        {"failed with no sheet out",
         true,
         [](StatusTest& t) {
             JobRecord r = t.put("f", JobState::failed, 0, 10);
             r.messageKey = "job.linklost";
             t.store(r);
         },
         {HeroMode::error, Zavren::bad, "Connection lost while printing", "0 of 10 sheets printed." + linkLostSub,
          false, "", "f", true}},
        {"a render failure is not offered",
         true,
         [](StatusTest& t) {
             // Same counts as the lost link, so the message key alone makes the difference between
             // offered and not.
             JobRecord r = t.put("f", JobState::failed, 4, 10);
             r.messageKey = "job.render";
             t.store(r);
         },
         {HeroMode::ready, Zavren::good, "Ready to print", "", false, "", "", false}},
        {"all sheets out is not offered",
         true,
         [](StatusTest& t) {
             JobRecord r = t.put("f", JobState::failed, 10, 10);
             r.messageKey = "job.linklost";
             t.store(r);
         },
         {HeroMode::ready, Zavren::good, "Ready to print", "", false, "", "", false}},
        {"document gone is not offered",
         true,
         [](StatusTest& t) {
             // The record goes on naming its file after the removal, so the offer depends on the
             // document being on disk and not on the path being set.
             JobRecord r = t.put("f", JobState::failed, 4, 10);
             r.messageKey = "job.linklost";
             std::filesystem::remove(r.file);
             t.store(r);
         },
         {HeroMode::ready, Zavren::good, "Ready to print", "", false, "", "", false}},
        {"a newer printed job hides the failed one",
         true,
         [](StatusTest& t) {
             // The fifth argument of put() is seconds after the clock's start: the failed job is
             // at 0 and the printed one at 10, which makes the printed one the newest.
             JobRecord r = t.put("f", JobState::failed, 4, 10, 0);
             r.messageKey = "job.stalled";
             t.store(r);
             t.put("n", JobState::printed, 1, 1, 10);
         },
         {HeroMode::ready, Zavren::good, "Ready to print", "", false, "", "", false}},
        {"a newer job of another printer does not",
         true,
         [](StatusTest& t) {
             JobRecord r = t.put("f", JobState::failed, 4, 10, 0);
             r.messageKey = "job.interrupted";
             t.store(r);
             // The last argument puts this job on printer 2, so "f" is still the newest job of
             // printer 1.
             t.put("n", JobState::printed, 1, 1, 10, 2);
         },
         {HeroMode::error, Zavren::bad, "Interrupted",
          "4 of 10 sheets printed.  The app stopped while this job was printing. Press Continue to print the rest.",
          false, "", "f", true}},
        {"a printer in attention is not covered by the stopped card",
         true,
         [](StatusTest& t) {
             // The queued job is older and not live, yet its state key sets the mode. The failed
             // job could be continued on its own merits, but stopped must be empty while the
             // printer needs attention.
             JobRecord q = t.put("q", JobState::queued, 0, 0, 0);
             q.stateKey = "state.paper";
             t.store(q);
             JobRecord r = t.put("f", JobState::failed, 4, 10, 10);
             r.messageKey = "job.linklost";
             t.store(r);
         },
         {HeroMode::attention, Zavren::busy, "Out of paper",
          "Load paper into the tray, then press the key on the printer.", false, "", "", false}},
    };
    for (const auto& c : cases) {
        makeViewsModel();
        printer(1, "AB12", "Desk");
        // Comes before tickUsb() so that the tick already finds the printer gone.
        if (!c.plugged) testPorts_->detach("AB12");
        model_->service()->tickUsb();
        c.records(*this);
        check(c);
        // A fresh store and book for the next case.
        model_->service()->stopAll();
        // The model goes before its data folder is deleted, so it is not using files that vanish
        // under it. Several cases reuse the id "f" and expect different results, so records must
        // not carry over; attaching again undoes the unplugged case.
        model_.reset();
        settle();
        std::filesystem::remove_all(dir_ / "data");
        testPorts_->attach("AB12");
    }
}

TEST_F(StatusModelTest, FactsAndQueueOfTheSelectedPrinter) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    model_->service()->tickUsb();
    put("a", JobState::printed, 2, 2, 0);
    put("b", JobState::printing, 1, 3, 5);
    put("c", JobState::queued, 0, 0, 9);
    // Created at second 1, before "b" and "c", so it would head the queue if jobs were not
    // filtered by printer.
    put("x", JobState::queued, 0, 0, 1, 2); // another printer's
    const StatusModel s = statusOf(*model_);
    EXPECT_EQ(s.factsLeft,
              (std::vector<Fact>{{"Printer", "Desk", FactTone::name}, {"Serial", "AB12", FactTone::plain}}));
    // Today counts the jobs "a", "b" and "c", and the sheets already out: 2 + 1 + 0 = 3, not the 5
    // pages the three records announce.
    EXPECT_EQ(s.factsRight,
              (std::vector<Fact>{{"USB", "Connected", FactTone::connected},
                                 {"Today", "3 jobs \u00B7 3 sheets", FactTone::plain}}));
    std::vector<std::string> queue;
    for (const auto& j : s.queue) queue.push_back(j.id);
    EXPECT_EQ(queue, (std::vector<std::string>{"b", "c"})) << "unfinished, oldest first, live included";
}

// The steps build on each other: the busy look obtained in the middle is still there when the
// printer is detached, which lets the later check show that being unplugged outweighs it.
TEST_F(StatusModelTest, UsbFactConnectedNotConnectedAndInUse) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    // Recomputes the model at each call and takes the first fact on the right, so it relies on USB
    // leading that column.
    const auto usbFact = [&] { return statusOf(*model_).factsRight.front(); };
    EXPECT_EQ(usbFact(), (Fact{"USB", "Connected", FactTone::connected})) << "on USB, no look yet or not busy";

    testPorts_->setBusy("AB12", true);
    model_->service()->requestLook("AB12");
    ASSERT_TRUE(runUntil([&] {
        const auto look = model_->service()->look("AB12");
        // There may be no look yet, so its presence is tested before its busy flag.
        return look && look->busy;
    }));
    EXPECT_EQ(usbFact(), (Fact{"USB", "In use by another program", FactTone::inUse}));

    testPorts_->detach("AB12");
    model_->service()->tickUsb();
    EXPECT_EQ(usbFact(), (Fact{"USB", "Not connected", FactTone::unplugged})) << "a busy look of a printer now gone";

    // An entry without a serial: only the printer fact on the left, and not connected.
    model_->book()->unbind(1);
    const StatusModel s = statusOf(*model_);
    EXPECT_EQ(s.factsLeft, (std::vector<Fact>{{"Printer", "Desk", FactTone::name}}));
    EXPECT_EQ(s.factsRight.front(), (Fact{"USB", "Not connected", FactTone::unplugged}));
}

TEST(StatusFactTones, EachToneHasItsColour) {
    // The colours the facts had before the rules named tones instead of colours.
    const struct {
        FactTone tone;
        // An empty value means the tone brings no colour of its own, which is different from
        // naming a default one.
        std::optional<QColor> colour;
    } cases[] = {
        {FactTone::plain, std::nullopt},
        {FactTone::name, Zavren::deep},
        {FactTone::connected, hexColor(0xFF1F7A34)},
        {FactTone::inUse, Zavren::busy},
        {FactTone::unplugged, Zavren::factLabel},
    };
    // The tone is printed as a number to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(StateLooks::fact(c.tone), c.colour) << int(c.tone);
}
