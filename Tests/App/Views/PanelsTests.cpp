// The panels' contents as tables: the job rows' texts and buttons for each state, the notice kinds with
// their glyph colours, titles, details and chips, the notice panel's head links and row clicks on a
// real notice center, and the language panel's highlighted row and its mirroring.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>

#include "App/Overlays/Chip.hpp"
#include "App/Overlays/JobRowText.hpp"
#include "App/Overlays/LanguagePanel.hpp"
#include "App/Overlays/LinkButton.hpp"
#include "App/Overlays/NoticePanel.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Zavren.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"
#include "Tests/Support/ModelTestKit.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Gives the row tests a real file on disk, because the offers to continue or print again depend on
// the job's file being there. The shared language is set before and put back after each test,
// since the expected texts are English.
class Panels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        L10n::shared().setLanguage("en");
        // A failed assertion here keeps the test body from running, so no test works with a folder
        // that was not made.
        ASSERT_TRUE(folder_.isValid());
        file_ = folder_.filePath("job.pdf").toStdString();
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete on disk before a job refers to it.
        std::ofstream(file_) << "%PDF-1.4\n";
    }
    void TearDown() override { L10n::shared().setLanguage("en"); }

    // Builds a record with just the fields the row texts are tested on. stateKey tells what a live
    // job waits for, messageKey why a stopped one ended; the live cases fill the first and the
    // stopped cases the second.
    JobRecord job(JobState state, std::int64_t printed, std::int64_t pages, const std::string& stateKey = "",
                  const std::string& messageKey = "", bool fileThere = true) {
        JobRecord j;
        j.id = "j1";
        j.name = "Report";
        j.state = state;
        j.pagesPrinted = printed;
        j.pages = pages;
        j.stateKey = stateKey;
        j.messageKey = messageKey;
        // The other path is never created, which gives a job whose document has disappeared.
        j.file = fileThere ? file_ : file_ + ".gone";
        return j;
    }

    QTemporaryDir folder_;
    std::string file_;
};

Notice notice(NoticeKind kind, NoticeState state, bool partial = false, const std::string& key = "") {
    Notice n;
    n.id = 7;
    // A fixed moment, so that the resolved cases can be set a known number of seconds after it.
    // resolvedAt is left unset here, and the case without a time relies on that.
    n.at = Date{1'780'000'000};
    n.kind = kind;
    n.jobName = "Report";
    n.serial = "AB12";
    n.printerName = "Desk";
    n.key = key;
    n.partial = partial;
    n.state = state;
    return n;
}

} // namespace

TEST_F(Panels, LiveJobRowStatusLines) {
    struct Case {
        const char* what;
        JobRecord j;
        const char* status;
        bool amber;
    };
    // The paper size flag has no parameter in job(), so these two records are finished by hand
    // before the table.
    JobRecord other = job(JobState::printing, 2, 5);
    other.otherSize = true;
    JobRecord queuedOther = job(JobState::queued, 0, 0);
    queuedOther.otherSize = true;
    // The rules behind the rows: a state key replaces the state's own word, the page count follows
    // when printing or held with a known number of pages, and a queued job shows no count even
    // with 4 pages known. Plain printing shows the count alone, without a word before it. The
    // paper size note goes last.
    const Case cases[] = {
        {"queued, unplugged", job(JobState::queued, 0, 10, "state.unplugged"), "Printer not plugged in", false},
        {"printing 3/10", job(JobState::printing, 3, 10), "3/10 pages", false},
        {"paused", job(JobState::printing, 3, 10, "state.paused"), "Paused  \u00B7  3/10 pages", false},
        {"held, jam", job(JobState::held, 3, 10, "state.jam"), "Paper jam  \u00B7  3/10 pages", true},
        {"held, paper", job(JobState::held, 1, 2, "state.paper"), "Out of paper  \u00B7  1/2 pages", true},
        {"held, warming", job(JobState::held, 0, 0, "state.warmup"), "Warming up", false},
        {"held, no key", job(JobState::held, 0, 0), "Held by the printer", false},
        {"rendering", job(JobState::rendering, 0, 0), "Rendering", false},
        {"sending, pages unknown", job(JobState::sending, 0, 0), "Sending", false},
        {"queued", job(JobState::queued, 0, 4), "Queued", false},
        {"other size", other, "2/5 pages  \u00B7  other paper size, printed on A4", false},
        {"queued, other size", queuedOther, "Queued  \u00B7  other paper size, printed on A4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobRowText::status(c.j).toStdString(), std::string(c.status)) << c.what;
        // Amber marks a job that someone has to go and help: a jam or missing paper does, while
        // warming up, a hold without a key and an unplugged printer do not.
        EXPECT_EQ(JobRowText::needsHand(c.j), c.amber) << c.what;
    }
}

TEST_F(Panels, StoppedJobRowTextsAndButtons) {
    struct Case {
        const char* what;
        JobRecord r;
        const char* reason;
        const char* sheets;
        const char* hint;
        const char* continueTitle; // "" when not offered
        bool printAgain;
    };
    // In these cases the hint comes with the lost link alone; a canceled job, an unreadable
    // document and a failure without a key have none.
    const char* linkHint = "Check the USB cable and the printer's power, then press Continue.";
    // Continuing starts at the page after the last printed one, so 4 of 10 gives page 5. It is not
    // offered when no sheet came out, when all 10 did, or when the file is gone. Printing again
    // needs just the file, so it stays on offer with 10 of 10. With an unknown page count the
    // sheets text is empty and does not read 0/0.
    const Case cases[] = {
        {"link lost at 4/10", job(JobState::failed, 4, 10, "", "job.linklost"), "Connection lost while printing",
         "  \u00B7  4/10 sheets out", linkHint, "Continue from page 5", true},
        {"no key", job(JobState::failed, 0, 3), "Failed", "  \u00B7  0/3 sheets out", "", "", true},
        {"pages unknown", job(JobState::failed, 0, 0, "", "job.render"), "The document could not be read", "", "", "",
         true},
        {"file gone", job(JobState::failed, 4, 10, "", "job.linklost", false), "Connection lost while printing",
         "  \u00B7  4/10 sheets out", linkHint, "", false},
        {"all sheets out", job(JobState::failed, 10, 10, "", "job.linklost"), "Connection lost while printing",
         "  \u00B7  10/10 sheets out", linkHint, "", true},
        {"canceled", job(JobState::canceled, 2, 10, "", "job.canceled"), "Canceled", "  \u00B7  2/10 sheets out", "",
         "Continue from page 3", true},
    };
    for (const auto& c : cases) {
        // All texts and offers come from one call, so a single record settles the whole row.
        const JobRowText::Stopped s = JobRowText::stopped(c.r);
        EXPECT_EQ(s.reason.toStdString(), c.reason) << c.what;
        EXPECT_EQ(s.sheets.toStdString(), c.sheets) << c.what;
        EXPECT_EQ(s.hint.toStdString(), c.hint) << c.what;
        EXPECT_EQ(s.continueTitle.toStdString(), c.continueTitle) << c.what;
        EXPECT_EQ(s.printAgain, c.printAgain) << c.what;
    }
}

TEST_F(Panels, NoticeKindsAndChips) {
    Notice resolvedSlow = notice(NoticeKind::needsHand, NoticeState::resolved, false, "state.jam");
    // 90 s is 1.5 minutes, which rounds up to the 2 min in the chip.
    resolvedSlow.resolvedAt = Date{resolvedSlow.at.secondsSince1970 + 90};
    Notice resolvedQuick = notice(NoticeKind::needsHand, NoticeState::resolved, false, "state.jam");
    // 20 s rounds to no minutes at all, so the chip says Resolved without a duration.
    resolvedQuick.resolvedAt = Date{resolvedQuick.at.secondsSince1970 + 20};
    const Notice resolvedNoTime = notice(NoticeKind::failed, NoticeState::resolved, false, "job.linklost");
    struct Case {
        const char* what;
        Notice n;
        QColor accent;
        const char* title;
        const char* detail;
        QColor detailColour;
        bool placeHasPrinter;
        const char* chip;
        QColor chipColour;
    };
    // The partial flag outranks the kind in the title: a partly printed job has the same title
    // whether its notice is of the printed or the failed kind, and its accent is red. Resolving
    // changes the chip and leaves accent, title and detail as they were. The new printer's notice
    // shows its serial, and its place leaves out the printer's name even though the record has
    // one.
    const Case cases[] = {
        {"printed", notice(NoticeKind::printed, NoticeState::none), Zavren::good, "Printed: Report", "",
         Zavren::amberText, true, "", Zavren::good},
        {"printed partly", notice(NoticeKind::printed, NoticeState::none, true), Zavren::bad, "Partly printed: Report",
         "", Zavren::amberText, true, "", Zavren::good},
        {"failed partly, open", notice(NoticeKind::failed, NoticeState::open, true, "job.linklost"), Zavren::bad,
         "Partly printed: Report", "Connection lost while printing", Zavren::bad, true, "Not resolved", Zavren::busy},
        {"failed", notice(NoticeKind::failed, NoticeState::open, false, "job.linklost"), Zavren::bad,
         "Did not print: Report", "Connection lost while printing", Zavren::bad, true, "Not resolved", Zavren::busy},
        {"needs hand", notice(NoticeKind::needsHand, NoticeState::open, false, "state.jam"), Zavren::busy,
         "Desk needs you", "Paper jam  \u00B7  Report", Zavren::amberText, true, "Not resolved", Zavren::busy},
        {"new printer", notice(NoticeKind::newPrinter, NoticeState::open), Zavren::purple, "New printer plugged in",
         "Serial AB12", Zavren::muted, false, "Not resolved", Zavren::busy},
        {"resolved after 90 s", resolvedSlow, Zavren::busy, "Desk needs you", "Paper jam  \u00B7  Report",
         Zavren::amberText, true, "Resolved \u00B7 after 2 min", Zavren::good},
        {"resolved after 20 s", resolvedQuick, Zavren::busy, "Desk needs you", "Paper jam  \u00B7  Report",
         Zavren::amberText, true, "Resolved", Zavren::good},
        {"resolved, no time", resolvedNoTime, Zavren::bad, "Did not print: Report", "Connection lost while printing",
         Zavren::bad, true, "Resolved", Zavren::good},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateLooks::notice(c.n.kind, c.n.partial).accent, c.accent) << c.what;
        EXPECT_EQ(NoticePanel::title(c.n).toStdString(), c.title) << c.what;
        EXPECT_EQ(NoticePanel::detail(c.n).toStdString(), c.detail) << c.what;
        // The table holds a colour in every row, but it means something just where there is a
        // detail text, so the others are skipped. The chip colour below is treated the same way.
        if (*c.detail) {
            EXPECT_EQ(StateLooks::notice(c.n.kind, c.n.partial).detail, c.detailColour) << c.what;
        }
        const QString place = NoticePanel::placeAndTime(c.n);
        // The name and its separator are checked together at the start; what follows is the time,
        // whose wording is not fixed by this test.
        EXPECT_EQ(place.startsWith(QStringLiteral("Desk  \u00B7  ")), c.placeHasPrinter) << c.what;
        EXPECT_FALSE(place.isEmpty()) << c.what;
        const auto [chip, colour] = NoticePanel::chip(c.n);
        EXPECT_EQ(chip.toStdString(), c.chip) << c.what;
        if (*c.chip) {
            EXPECT_EQ(colour, c.chipColour) << c.what;
        }
    }
}

// The notice panel on a model's notice center, its one printer named "Desk".
class NoticePanels : public test::ModelTest {
protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        // The base fixture goes first, since model_ is made on top of it; the printer can be
        // entered in the book only once makeModel has run.
        test::ModelTest::SetUp();
        L10n::shared().setLanguage("en");
        makeModel();
        // The serial in the book is in capitals, while the jobs fed in below carry it in small
        // letters.
        model_->book()->put(1, "Desk", "AB12");
    }
};

TEST_F(NoticePanels, NoticePanelHeadLinksRowsAndClicks) {
    NoticeCenter& bell = *model_->bell();
    std::vector<std::string> opened;
    int newPrinters = 0;
    // Both callbacks write to locals by reference. Those are declared before the panel and so
    // outlive it.
    NoticePanel panel(*model_, {[&](const std::string& serial) { opened.push_back(serial); }, [&] { ++newPrinters; }});
    // The panel's own show fills it from the notice center for a width and a maximum list height.
    // It hides the QWidget method of the same name, which is why the window is put on screen by a
    // qualified call.
    panel.show(400, 474);
    panel.QWidget::show();
    settle();
    // Nothing yet: the title alone and the empty text.
    EXPECT_TRUE(panel.readAll()->isHidden());
    // Both links are hidden when they would have nothing to act on: no unread notice for one, no
    // notice that may be removed for the other.
    EXPECT_TRUE(panel.clear()->isHidden());
    auto* empty = panel.content()->findChild<QLabel*>("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No notifications."));

    // A failed job (open) and a printed one (no state), followed through this run.
    auto feed = [&](const std::string& id, JobState end, std::int64_t printed) {
        // The same record is reported twice, first as printing and then with its end state, so the
        // center sees a job run and finish as it would in use.
        JobRecord r;
        r.id = id;
        r.name = id;
        // Small letters on purpose: the callback further down has to receive the serial as AB12.
        r.printerSerial = "ab12";
        r.state = JobState::printing;
        bell.onJob(r);
        r.state = end;
        r.pagesPrinted = printed;
        r.messageKey = end == JobState::failed ? "job.linklost" : "";
        bell.onJob(r);
    };
    feed("first", JobState::failed, 2);
    feed("second", JobState::printed, 1);
    bell.onNewPrinter("NEW9");
    // The panel is filled again after each change before the test looks at its rows.
    panel.show(400, 474);
    settle();
    // Newest first: index 0 is the new printer, 1 the printed job and 2 the failed one. This is a
    // copy, so its ids can still be used after notices have been removed from the center.
    const auto list = bell.all();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(panel.readAll()->isHidden());
    EXPECT_FALSE(panel.clear()->isHidden()) << "the printed notice is not open";
    // Rows are looked up by notice id and not by position, so the lookup still holds after others
    // are removed.
    BellRow* printedRow = panel.row(list[1].id);
    ASSERT_NE(printedRow, nullptr);
    EXPECT_EQ(printedRow->notice().kind, NoticeKind::printed);
    // A printed notice has neither a reason nor a state to settle, so detail and chip are hidden.
    EXPECT_TRUE(printedRow->detailText()->isHidden());
    EXPECT_TRUE(printedRow->chip()->isHidden());
    EXPECT_EQ(printedRow->titleText()->font().weight(), QFont::DemiBold) << "unread";

    // A printed notice only marks itself read.
    click(printedRow, QPoint(60, 10));
    panel.show(400, 474);
    settle();
    EXPECT_TRUE(bell.all()[1].read);
    // The pointer is compared, not the contents: refilling must keep the widget for a notice that
    // is still there.
    EXPECT_EQ(panel.row(list[1].id), printedRow) << "the same row, updated in place";
    EXPECT_EQ(printedRow->titleText()->font().weight(), QFont::Normal);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(newPrinters, 0);

    // The open failed notice opens its printer's jobs; the new printer leads to the printer screen.
    click(panel.row(list[2].id), QPoint(60, 10));
    // One entry shows that the earlier click on the printed row opened nothing, and that the
    // serial arrives in capitals.
    EXPECT_EQ(opened, std::vector<std::string>{"AB12"});
    click(panel.row(list[0].id), QPoint(60, 10));
    // The same click also marks this notice read, which the check on the hidden links at the end
    // depends on.
    EXPECT_EQ(newPrinters, 1);

    // ✕ removes at once and runs no row action.
    panel.show(400, 474);
    settle();
    click(panel.row(list[2].id)->removeButton());
    // Counted without filling the panel again, so the notice has left the center itself and not
    // just the list on screen.
    EXPECT_EQ(bell.all().size(), 2u);
    // Still the one entry from before: the press on the button must not reach the row beneath it,
    // which would open the printer's jobs a second time.
    EXPECT_EQ(opened.size(), 1u);

    // Clear keeps the open notices; with only open, read notices left neither link shows.
    panel.show(400, 474);
    settle();
    click(panel.clear());
    panel.show(400, 474);
    settle();
    // The failed notice went with its button and the printed one with Clear, so the new printer is
    // left, still open and already read.
    ASSERT_EQ(bell.all().size(), 1u);
    EXPECT_EQ(bell.all()[0].kind, NoticeKind::newPrinter);
    EXPECT_TRUE(panel.readAll()->isHidden());
    EXPECT_TRUE(panel.clear()->isHidden());
    // The row of a removed notice has to be gone from the lookup too, not just hidden.
    EXPECT_EQ(panel.row(list[1].id), nullptr);
}

TEST_F(NoticePanels, NoticeListScrollsUnderAFixedHead) {
    NoticeCenter& bell = *model_->bell();
    // No callbacks are given, as no row is clicked in this test.
    NoticePanel panel(*model_, {});
    // Twenty different serials give twenty notices, more than the list's maximum height can show.
    for (int i = 0; i < 20; ++i) bell.onNewPrinter("SERIAL" + std::to_string(i));
    panel.show(400, 474);
    panel.QWidget::show();
    settle();
    // The maximum of 474 covers the list alone. The head comes on top, and 12 is the shell's
    // margin of 6 above and below.
    EXPECT_EQ(panel.height(), panel.head()->height() + 474 + 12);
    EXPECT_GT(panel.scroll()->verticalScrollBar()->maximum(), 0);
    const int headTop = panel.head()->y();
    // If the head were part of the scrolled content, its position would move up with the list.
    panel.scroll()->verticalScrollBar()->setValue(200);
    settle();
    EXPECT_EQ(panel.head()->y(), headTop);
}

TEST_F(Panels, LanguagePanelHighlightsTheChoice) {
    struct Case {
        const char* what;
        const char* language;
        bool automatic;
        const char* on; // the highlighted row's code, "" for the automatic row
    };
    // The first two cases have the same language in force and differ in whether it was chosen, so
    // the highlight has to follow the choice and not the language.
    const Case cases[] = {
        {"nothing configured", "vi", true, ""},
        {"vi configured", "vi", false, "vi"},
        {"ar configured", "ar", false, "ar"},
    };
    for (const auto& c : cases) {
        L10n::shared().setLanguage(c.language);
        std::vector<std::string> picks;
        LanguagePanel panel([&](const std::string& code) { picks.push_back(code); });
        // Set by hand because the panel has no parent here to take its direction from.
        panel.setLayoutDirection(std::string(c.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        panel.show(L10n::shared().code(), c.automatic);
        panel.QWidget::show();
        settle();
        EXPECT_EQ(panel.width(), 210) << c.what;
        ASSERT_EQ(panel.rows().size(), 10u);
        int on = 0;
        for (LangRow* row : panel.rows()) {
            const bool expected = row->code() == c.on;
            EXPECT_EQ(row->on(), expected) << c.what << " " << row->code();
            EXPECT_EQ(row->font().weight(), expected ? QFont::DemiBold : QFont::Normal) << c.what << " " << row->code();
            // Counts the highlighted rows, so that a second one is caught even if each single
            // check were loosened.
            on += row->on();
        }
        EXPECT_EQ(on, 1) << c.what;
        // Names line up whether or not the row has a flag; in Arabic the flag is at the right.
        LangRow* automatic = panel.row("");
        LangRow* vi = panel.row("vi");
        // Compared by rectangle: the automatic row has to leave the same room as a row with a
        // flag, or its name would be out of line.
        EXPECT_EQ(automatic->nameRect(), vi->nameRect()) << c.what;
        if (panel.layoutDirection() == Qt::RightToLeft) {
            // Mirroring swaps the two parts of the row, so the flag's left edge lies beyond the
            // name's.
            EXPECT_GT(vi->flagRect().x(), vi->nameRect().x()) << c.what;
        } else {
            EXPECT_LT(vi->flagRect().x(), vi->nameRect().x()) << c.what;
        }
        EXPECT_EQ(vi->text(), QStringLiteral("Tiếng Việt"));
        // A click hands the code on; the highlighted row picks itself again.
        click(panel.row(c.on), QPoint(3, 3));
        // The code may arrive after the click has returned, so events are run until there is one.
        // If none comes, the comparison below fails.
        runUntil([&] { return !picks.empty(); });
        // The whole list is compared, so a click that reported its code twice would fail as well.
        EXPECT_EQ(picks, std::vector<std::string>{c.on}) << c.what;
        // The highlight's tint behind the current row.
        const QImage image = grabbed(*panel.row(c.on));
        // Sampled in the middle of the row, two pixels from its top edge. The expected tint is
        // 246, 236, 246 in red, green and blue, give or take 3.
        EXPECT_TRUE(nearColour(colourAt(image, {panel.row(c.on)->width() / 2, 2}), 0xFFF6ECF6))
            << hexOf(colourAt(image, {panel.row(c.on)->width() / 2, 2}));
    }
    // The automatic row's text is the system choice in the language in force.
    L10n::shared().setLanguage("en");
    // The language is switched before this panel is built, so its texts are made in English; the
    // loop above left Arabic in force.
    LanguagePanel panel([](const std::string&) {});
    panel.show(QStringLiteral("en"), true);
    EXPECT_EQ(panel.row("")->text(), QStringLiteral("System language"));
}
