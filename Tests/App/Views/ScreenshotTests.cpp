// Screenshots of the window for people to look at (four tabs, a panel, the footer; English and
// Arabic), written under the build folder with the frame clock pinned, and the colours at known
// points of the whole window.
#include "ViewsKit.hpp"

#include <gtest/gtest.h>

#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/TabButton.hpp"
#include "App/Chrome/TabStrip.hpp"
#include "App/PrinterScreen/CurrentCard.hpp"
#include "App/PrinterScreen/NewPrinterCard.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/PrinterScreen/RenameSheet.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/ZavrenButton.hpp"

using namespace orlix;
using namespace orlix::views;

// Builds a window over test printers, brings it into a chosen state and looks at the result,
// either as picture files or as single pixels. `window()` sets up both printers before the service
// starts, then shows the window and prints, returning once the header counts the job. The tests
// steer the tab, countdown, language and panels, and call `settle()` after changing state so that
// the grab shows the finished layout. The language is shared by the whole process, so a test may
// end in Arabic: the base fixture's `TearDown` puts English back.
class Screenshots : public ViewsTest {
protected:
    ContentView& window() {
        makeViewsModel();
        printer(1, "AB12", "Desk");
        printer(2, "CD34", "Shelf");
        // Unplugged before `start()`, so the first USB look finds no CD34 and the job printed to
        // it below stays waiting instead of finishing. That keeps the header's count at 1 for as
        // long as the test runs.
        testPorts_->detach("CD34");
        start();
        ContentView& view = showWindow();
        print(2, "Quarterly report");
        // Submitting alone does not mean that the header has caught up; without this wait a
        // picture could show it with no job.
        runUntil([&] { return view.header()->figures().jobsCount == 1; });
        return view;
    }
};

TEST_F(Screenshots, FourTabsAPanelAndTheFooterInEnglishAndArabic) {
    ContentView& view = window();
    for (const char* language : {"en", "ar"}) {
        L10n::shared().setLanguage(language);
        settle();
        for (int tab = 0; tab < 4; ++tab) {
            shell_.setTab(tab);
            settle();
            const QString path = screenshot(*window_, QStringLiteral("tab%1-%2").arg(tab).arg(language));
            QImage written;
            ASSERT_TRUE(written.load(path)) << path.toStdString();
            // Loading the file back proves that a readable picture was written. The size is
            // compared in device pixels: a ratio of 1 expects 760 by 620, a ratio of 2 expects
            // 1520 by 1240.
            EXPECT_EQ(written.size(), QSize(760, 620) * written.devicePixelRatio());
        }
        shell_.setTab(Tab::status);
        // The countdown is set just for the panel pictures and cleared at the end of the round, so
        // the Arabic tabs are taken in the same state as the English ones.
        shell_.setAutoHide(12);
        settle();
        click(view.header()->findChild<QAbstractButton*>("jobs"));
        screenshot(*window_, QStringLiteral("jobs-panel-%1").arg(language));
        click(view.header()->findChild<QAbstractButton*>("lang"));
        screenshot(*window_, QStringLiteral("language-panel-%1").arg(language));
        // x 380 is the middle of the 760 wide header, so the click lands on the same spot in both
        // reading directions.
        click(view.header(), QPoint(380, 10));
        shell_.setAutoHide(std::nullopt);
        settle();
    }
}

TEST_F(Screenshots, ColoursAtKnownPointsOfTheWindow) {
    ContentView& view = window();
    // The strip's top is a fixed distance from the top of the view, so a header of another height
    // moves every strip point below. The strip's bottom follows its real height.
    const int stripTop = 86;
    const int stripBottom = stripTop + view.tabStrip()->height();
    struct Point {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    shell_.setTab(Tab::printer);
    shell_.setAutoHide(3);
    settle();
    // Four tabs share 760 points, 190 each: tab 0 covers x 0 to 189 with its divider in the last
    // column, and tab 1 starts at 190, so x 196 is 6 points inside it. The points keep near the
    // edges, away from icons and titles. The footer's y 617 is 3 points above the bottom of the
    // 620 high window.
    const Point points[] = {
        {"tab strip behind tab 0", {6, stripTop + 3}, 0xFFF0F0F0},
        {"the selected tab", {196, stripTop + 3}, 0xFFFFFFFF},
        {"divider after tab 0", {189, stripTop + 12}, 0xFFDDDDDD},
        {"bottom line of the strip", {6, stripBottom - 1}, 0xFFDADADA},
        {"the screen's white", {4, stripBottom + 4}, 0xFFFFFFFF},
        {"the footer's grey", {4, 617}, 0xFFF0F0F0},
    };
    const QImage image = grabbed(view);
    for (const auto& p : points) EXPECT_EQ(colourAt(image, p.at), p.colour) << p.what;

    // Mirroring puts tab 0 at x 570 to 759 and tab 1 at 380 to 569, so 754 falls in the first and
    // 564 in the second. The divider moves from column 189 to 759 - 189 = 570.
    L10n::shared().setLanguage("ar");
    settle();
    const QImage mirrored = grabbed(view);
    EXPECT_EQ(colourAt(mirrored, {760 - 6, stripTop + 3}), 0xFFF0F0F0u) << "tab 0 now on the right";
    EXPECT_EQ(colourAt(mirrored, {760 - 196, stripTop + 3}), 0xFFFFFFFFu) << "the selected tab 1 next to it";
    EXPECT_EQ(colourAt(mirrored, {570, stripTop + 12}), 0xFFDDDDDDu) << "tab 0's divider on its left edge";
}

// Every screen and panel in English and Arabic with hard texts: a long Latin printer name, a long
// Arabic one, document titles holding markup, long and Arabic. For people to look at.
class HardTextScreenshots : public ViewsTest {};

TEST_F(HardTextScreenshots, EveryScreenAndPanelWithLongLatinAndArabicNamesAndMarkup) {
    makeViewsModel();
    printer(1, "SERIAL0123456789ABCDEF", "Main office printer on the second floor");
    printer(2, "CD34", "طابعة المكتب الكبيرة في الطابق الثاني");
    // EF56 is attached but has no entry in the book, which makes it the new printer whose card is
    // used further down.
    testPorts_->attach("EF56");
    testPorts_->detach("CD34");
    start();
    // Writes a job straight into the store without submitting it, so nothing prints and each job
    // keeps the state given here. `at` is in seconds after the clock's present time and sets the
    // jobs' creation times apart.
    const auto record = [&](const std::string& id, const std::string& name, JobState state, std::int64_t printer,
                            double at) {
        JobRecord r;
        r.id = id;
        r.name = name;
        r.state = state;
        r.pages = 12;
        r.pagesPrinted = state == JobState::queued ? 0 : 4;
        r.printer = printer;
        r.created = Date{clock_->now().secondsSince1970 + at};
        if (state == JobState::failed) {
            r.messageKey = "job.linklost";
            r.message = "<b>cable</b> pulled";
            r.finished = r.created;
        }
        model_->service()->jobs->update(r);
    };
    record("20300101000000000-aaaaaa", "<b>Bold</b> report <img src=x> with a very long title that goes on and on",
           JobState::printing, 1, 0);
    record("20300101000000001-bbbbbb", "تقرير الربع الأول من السنة المالية مع ملاحق طويلة جدا", JobState::queued, 1, 1);
    record("20300101000000002-cccccc", "Line one<br>line two &amp; more", JobState::failed, 2, 2);
    settle();
    ContentView& view = showWindow();
    for (const char* language : {"en", "ar"}) {
        L10n::shared().setLanguage(language);
        settle();
        const QString lang = QString::fromLatin1(language);
        for (int tab = 0; tab < 4; ++tab) {
            shell_.setTab(tab);
            settle();
            ASSERT_FALSE(screenshot(*window_, QStringLiteral("hard-tab%1-%2").arg(tab).arg(lang)).isEmpty());
        }
        shell_.setTab(Tab::status);
        settle();
        // The first entry names `std::pair` so that the list's element type can be deduced; the
        // other braces are converted to it.
        for (const auto& [panel, name] :
             {std::pair{Panel::jobs, "jobs"}, {Panel::bell, "notices"}, {Panel::lang, "language"}}) {
            view.open(panel);
            settle();
            screenshot(*window_, QStringLiteral("hard-%1-panel-%2").arg(QString::fromLatin1(name), lang));
        }
        // The panel is closed first, so it does not lie over the printer tab in the pictures that
        // follow.
        view.open(Panel::none);
        shell_.setTab(Tab::printer);
        settle();
        PrinterScreen* screen = view.printerScreen();
        ASSERT_NE(screen, nullptr);
        click(screen->currentCard()->nameButton());
        screenshot(*window_, QStringLiteral("hard-picker-%1").arg(lang));
        screen->setPicker(false);
        settle();
        const auto buttons = screen->newPrinterCard()->buttons("EF56");
        // With no button for EF56 the replace picture is left out and the round goes on; `back()`
        // on an empty list would be undefined.
        if (!buttons.empty()) {
            click(buttons.back());
            screenshot(*window_, QStringLiteral("hard-replace-%1").arg(lang));
            screen->newPrinterCard()->setReplacing(std::nullopt);
            settle();
        }
        // Aims at the centre of the circle the button reports, rather than assuming that it is the
        // centre of the widget.
        click(screen->currentCard()->renameButton(),
              screen->currentCard()->renameButton()->circle().center().toPoint());
        screenshot(*window_, QStringLiteral("hard-rename-%1").arg(lang));
        // Cancelled, not accepted, so printer 1 keeps its long name for the Arabic round.
        if (RenameSheet* sheet = screen->renameSheet()) sheet->cancelButton()->click();
        settle();
        shell_.setTab(Tab::status);
        settle();
    }
}
