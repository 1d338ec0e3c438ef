// The hero card's pieces and the queue list through the real model: the progress bar's pixels at
// fractions (a record with more pages printed than pages, or a negative count, stays inside its
// track), the title that shrinks before it is cut, the USB corner in both writing directions, and the
// queue list with twelve jobs, each pill colour and the empty queue.
#include "StatusKit.hpp"

#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "App/PrinterHero/PrinterHero.hpp"
#include "App/StatusScreen/FactView.hpp"
#include "App/StatusScreen/HeroCard.hpp"
#include "App/StatusScreen/ProgressRow.hpp"
#include "App/StatusScreen/QueueViews.hpp"
#include "App/StatusScreen/StatusScreen.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Pill.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// The bar alone, 200 × 10, on white, as its row would show it.
QImage bar(std::int64_t printed, std::int64_t pages, bool moving, Qt::LayoutDirection direction = Qt::LeftToRight) {
    app();
    QWidget holder;
    holder.setLayoutDirection(direction);
    auto* b = new ProgressBar(&holder);
    b->setGeometry(0, 0, 200, ProgressBar::barHeight);
    b->setProgress(printed, pages, Zavren::purple, moving);
    QImage image(200, ProgressBar::barHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    b->render(&image);
    return image;
}

enum class Ink { track, pale, fill };

// What a pixel of the bar shows: the pale track (or white beside it), the fill at 0.45, or the full fill.
Ink inkAt(const QImage& image, int x, int y) {
    const int green = qGreen(image.pixel(x, y));
    if (green >= 205) return Ink::track; // purple at 34/255 over white: green about 226
    if (green >= 120) return Ink::pale;  // the fill at 0.45 over the track: about 142..180
    return Ink::fill;                    // the fill itself: green 0x27..0x60
}

} // namespace

class StatusViews : public StatusTest {};

TEST_F(StatusViews, ProgressBarFillsItsFractionAndNeverPastItsTrack) {
    struct Row {
        const char* what;
        std::int64_t printed, pages;
        Qt::LayoutDirection direction;
        std::vector<std::tuple<int, int, Ink>> at; // x, y, what shows there
    };
    const Row rows[] = {
        {"no sheet out: the track alone",
         0,
         10,
         Qt::LeftToRight,
         {{8, 5, Ink::track}, {100, 5, Ink::track}, {192, 5, Ink::track}}},
        {"half way",
         5,
         10,
         Qt::LeftToRight,
         {{8, 5, Ink::fill}, {95, 5, Ink::fill}, {105, 5, Ink::track}, {192, 5, Ink::track}}},
        {"all out: its rounded end inside the track's",
         10,
         10,
         Qt::LeftToRight,
         {{8, 5, Ink::fill}, {192, 5, Ink::fill}, {199, 5, Ink::fill}, {199, 1, Ink::track}}},
        {"more printed than pages: clamped, its rounded end still shows",
         14,
         10,
         Qt::LeftToRight,
         {{8, 5, Ink::fill}, {192, 5, Ink::fill}, {199, 5, Ink::fill}, {199, 1, Ink::track}}},
        {"a negative count: no fill at all", -3, 10, Qt::LeftToRight, {{8, 5, Ink::track}, {192, 5, Ink::track}}},
        {"page count not known yet: full length and pale",
         0,
         0,
         Qt::LeftToRight,
         {{8, 5, Ink::pale}, {192, 5, Ink::pale}}},
        {"Arabic: the fill grows from the right",
         3,
         10,
         Qt::RightToLeft,
         {{8, 5, Ink::track}, {130, 5, Ink::track}, {145, 5, Ink::fill}, {192, 5, Ink::fill}, {199, 1, Ink::track}}},
    };
    for (const auto& row : rows) {
        const QImage image = bar(row.printed, row.pages, false, row.direction);
        for (const auto& [x, y, ink] : row.at)
            EXPECT_EQ(static_cast<int>(inkAt(image, x, y)), static_cast<int>(ink))
                << row.what << " at " << x << "," << y;
    }
    EXPECT_EQ(ProgressBar::fraction(14, 10), 1.0);
    EXPECT_EQ(ProgressBar::fraction(-3, 10), 0.0);
    EXPECT_EQ(ProgressBar::fraction(0, 0), 1.0);
    EXPECT_EQ(ProgressBar::fraction(3, 10), 0.3);
}

TEST_F(StatusViews, TheSweepMovesOnlyWhileDataFlows) {
    // Still: the same pixels at any time. Moving: the pale band sits where the time puts it.
    FrameClock::pin(0.9); // p = 0: the band's middle at half the fill
    const QImage middle = bar(10, 10, true);
    FrameClock::pin(1.8 * 0.25); // p = −0.5: the band's middle at the fill's leading edge
    const QImage early = bar(10, 10, true);
    EXPECT_GT(qGreen(middle.pixel(100, 5)), qGreen(middle.pixel(40, 5)) + 20) << "pale at the middle";
    EXPECT_LT(qGreen(early.pixel(100, 5)), qGreen(middle.pixel(100, 5)) - 20) << "the band has moved on";
    FrameClock::pin(0.9);
    const QImage stillA = bar(10, 10, false);
    FrameClock::pin(0.1);
    EXPECT_EQ(stillA, bar(10, 10, false));

    app();
    QWidget window;
    auto* b = new ProgressBar(&window);
    b->setProgress(1, 3, Zavren::purple, true);
    window.show();
    EXPECT_TRUE(b->ticking());
    b->setProgress(1, 3, Zavren::purple, false);
    EXPECT_FALSE(b->ticking()) << "a still bar asks for no frames";
    b->setProgress(1, 3, Zavren::purple, true);
    window.hide();
    EXPECT_FALSE(b->ticking()) << "nor a hidden one";
}

TEST_F(StatusViews, CountShowsTheStoredNumbers) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    put("p", JobState::printing, 14, 10);
    showWindow();
    HeroCard& card = *content_->statusScreen()->card();
    EXPECT_EQ(card.progress()->count()->text(), "14/10 pages");
    EXPECT_EQ(card.title()->text(), "Printing 10/10");
}

TEST_F(StatusViews, TitleShrinksBeforeItIsCutAndUsbCornerFollowsTheWritingDirection) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    showWindow();
    HeroCard& card = *content_->statusScreen()->card();
    LineText& title = *card.title();
    const double full = Fonts::system(20, QFont::DemiBold).pointSizeF();
    // Texts of about 0.6, 1.1 and 3 times the title's width at full size.
    const auto sized = [&](double share) {
        const QFontMetricsF metrics(Fonts::system(20, QFont::DemiBold));
        QString text = QStringLiteral("Printing");
        while (metrics.horizontalAdvance(text) < share * title.width()) text += QStringLiteral(" page");
        return text;
    };
    struct Row {
        QString text;
        bool shrunk, cut;
    };
    const Row rows[] = {{sized(0.6), false, false}, {sized(1.1), true, false}, {sized(3.0), true, true}};
    for (const auto& row : rows) {
        title.setText(row.text);
        const QFont shown = title.shownFont();
        if (row.shrunk) {
            EXPECT_LT(shown.pointSizeF(), full) << row.text.toStdString();
            EXPECT_GE(shown.pointSizeF(), full * 0.8 - 1e-6);
        } else {
            EXPECT_EQ(shown.pointSizeF(), full);
        }
        EXPECT_EQ(title.shownText().endsWith(QChar(0x2026)), row.cut) << row.text.toStdString();
        EXPECT_EQ(title.toolTip(), row.text) << "the whole title as its tooltip";
    }

    // The USB corner: top-left of the picture, top-right in Arabic; its tooltip says the presence.
    QWidget* corner = card.usbCorner();
    EXPECT_EQ(corner->geometry(), QRect(0, 0, 44, 44));
    EXPECT_EQ(corner->toolTip(), "Connected");
    testPorts_->detach("AB12");
    model_->service()->tickUsb();
    ASSERT_TRUE(runUntil([&] { return corner->toolTip() == L10n::t("usb.notconnected"); }));
    L10n::shared().setLanguage("ar");
    settle();
    EXPECT_EQ(card.usbCorner()->geometry(), QRect(196 - 44, 0, 44, 44));
    EXPECT_EQ(card.usbCorner()->toolTip(), L10n::t("usb.notconnected"));
    // The facts change sides with the writing direction: the printer's on the right in Arabic.
    const QWidget* printerFact = card.leftFacts()->viewOf(L10n::t("fact.printer"));
    ASSERT_NE(printerFact, nullptr);
    EXPECT_GT(printerFact->mapTo(&card, QPoint(0, 0)).x(), card.width() / 2);
}

TEST_F(StatusViews, QueueOfTwelveJobsNumberedAndScrolling) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    put("j00", JobState::printing, 1, 4, 0);
    for (int i = 1; i < 12; ++i)
        put("j" + std::to_string(i / 10) + std::to_string(i % 10), JobState::queued, 0, 0, 60.0 * i);
    showWindow();
    StatusScreen& screen = *content_->statusScreen();
    EXPECT_TRUE(screen.queueHeader()->badge()->isVisible());
    EXPECT_EQ(screen.queueHeader()->badge()->text(), "12") << "the whole number, no 9+";
    const auto rows = screen.queueList()->rows();
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->position(), static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i]->jobId(), "j" + std::to_string(i / 10) + std::to_string(i % 10));
        EXPECT_EQ(rows[i]->printing(), i == 0);
    }
    QScrollBar* scroll = screen.queueList()->scroller()->verticalScrollBar();
    EXPECT_GT(scroll->maximum(), 0) << "twelve rows scroll inside the box";
    EXPECT_FALSE(screen.queueList()->emptyView()->isVisible());
    // The rows scroll inside the box's rounded outline: its top-leading corner curve still shows.
    const QImage box = grabbed(*screen.queueList());
    EXPECT_NE(colourAt(box, {4, 4}), 0xFFFFFFFFu) << "the outline's corner is not painted over";

    // Rows keep their widgets across a revision (keyed by job id), and the scroll position stays.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    QueueRow* kept = rows[5];
    JobRecord changed = model_->service()->jobs->get("j05").value();
    changed.stateKey = "state.busy";
    model_->service()->jobs->update(changed);
    ASSERT_TRUE(runUntil([&] { return kept->pill()->text() == "USB port busy"; }));
    EXPECT_EQ(screen.queueList()->rows()[5], kept);
    EXPECT_EQ(scroll->value(), scrolled);
}

TEST_F(StatusViews, QueueRowPillsAndDetails) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    struct Row {
        const char* what;
        JobState state;
        std::string stateKey;
        std::int64_t pages, startAt;
        bool live;
        QString pill;
        QColor color;
        QString detailsHead; // the details before the time
    };
    const Row rows[] = {
        {"the live job printing", JobState::printing, "", 10, 2, true, "Printing", Zavren::purple,
         "10 pages  \u00B7  from page 3"},
        {"the live job held out of paper", JobState::held, "state.paper", 1, 0, true, "Out of paper", Zavren::busy,
         "1 page"},
        {"the live job while printing is paused", JobState::printing, "state.paused", 2, 0, true, "Paused",
         Zavren::purple, "2 pages"},
        {"queued on a busy port", JobState::queued, "state.busy", 0, 0, false, "USB port busy", Zavren::gray, ""},
        {"held with no key", JobState::held, "", 0, 0, true, "Held by the printer", Zavren::busy, ""},
        {"queued", JobState::queued, "", 0, 0, false, "Queued", Zavren::gray, ""},
    };
    for (const auto& row : rows) {
        JobRecord r;
        r.id = "x";
        r.name = "Letter";
        r.state = row.state;
        r.stateKey = row.stateKey;
        r.pages = row.pages;
        r.startAt = row.startAt;
        r.created = Date{1'780'000'000.0};
        QueueRow view(*model_);
        view.setJob(1, r, row.live);
        EXPECT_EQ(view.pill()->text(), row.pill) << row.what;
        // The pill's fill: its colour at 31/255 over white, just inside its leading end.
        Pill& pill = *view.pill();
        pill.resize(pill.sizeHint());
        QImage image(pill.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        pill.render(&image);
        const QColor fill = QColor::fromRgb(image.pixel(4, image.height() / 2));
        const auto hueOf = [](const QColor& c) {
            if (std::abs(c.red() - c.green()) <= 6) return "grey";
            if (c.red() > c.green() && c.green() > c.blue()) return "amber";
            if (c.green() < c.red() && c.green() < c.blue()) return "purple";
            return "other";
        };
        EXPECT_STREQ(hueOf(fill), hueOf(row.color)) << row.what;
        const QString details = view.details()->text();
        const QString time = details.section(QStringLiteral("  \u00B7  "), -1);
        EXPECT_EQ(time.size(), 5) << row.what << ": " << details.toStdString() << " ends with HH:mm";
        EXPECT_EQ(row.detailsHead.isEmpty() ? details : details.left(row.detailsHead.size()),
                  row.detailsHead.isEmpty() ? time : row.detailsHead)
            << row.what;
    }
}

TEST_F(StatusViews, EmptyQueueShowsTheTrayAndNoBadge) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    showWindow();
    StatusScreen& screen = *content_->statusScreen();
    EXPECT_FALSE(screen.queueHeader()->badge()->isVisible());
    EXPECT_TRUE(screen.queueList()->emptyView()->isVisible());
    EXPECT_FALSE(screen.queueList()->scroller()->isVisible());
    EXPECT_EQ(screen.queueList()->emptyText()->text(), "No jobs waiting.");
    EXPECT_TRUE(screen.queueList()->rows().empty());
}

TEST_F(StatusViews, QueueCancelCancelsThatJob) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    testPorts_->detach("AB12"); // nothing prints: the job waits in the queue
    start();
    showWindow();
    const JobRecord job = print(1, "Waiting letter");
    StatusScreen& screen = *content_->statusScreen();
    ASSERT_TRUE(runUntil([&] { return screen.queueList()->rows().size() == 1; }));
    click(screen.queueList()->rows().front()->cancel());
    ASSERT_TRUE(runUntil([&] { return stateOf(job.id) == JobState::canceled; }));
    ASSERT_TRUE(runUntil([&] { return screen.queueList()->rows().empty(); })) << "a finished job leaves the queue";
}

TEST_F(StatusViews, CardTintAndTitleColourFollowTheStateAndAnEmptySubTakesNoSpace) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    showWindow();
    HeroCard& card = *content_->statusScreen()->card();
    struct Row {
        const char* what;
        std::function<void(StatusTest&)> records;
        QColor tint, title;
        bool sub;
    };
    const Row rows[] = {
        {"ready", [](StatusTest&) {}, Zavren::good, hexColor(0xFF1F7A34), false},
        {"printing", [](StatusTest& t) { t.put("p", JobState::printing, 1, 3); }, Zavren::purple, Zavren::deep, true},
        {"a stopped job",
         [](StatusTest& t) {
             JobRecord r = t.stored("p");
             r.state = JobState::failed;
             r.messageKey = "job.linklost";
             t.store(r);
         },
         Zavren::bad, Zavren::bad, true},
    };
    for (const auto& row : rows) {
        row.records(*this);
        ASSERT_TRUE(runUntil([&] { return card.accent() == row.tint; })) << row.what;
        settle();
        EXPECT_EQ(card.title()->color(), row.title) << row.what;
        EXPECT_EQ(card.sub()->isVisible(), row.sub) << row.what;
        if (row.sub) {
            const QRect sub = card.sub()->geometry();
            EXPECT_NEAR(sub.center().x(), card.width() / 2, 2) << row.what << ": the sub line is centred";
            EXPECT_LE(sub.width(), 640);
        }
        // White under the state's colour at 14/255, just inside the card's leading edge.
        const QColor shown = QColor::fromRgb(colourAt(grabbed(card), {5, card.height() / 2}));
        const auto over = [](int c) { return 255 + (c - 255) * 14.0 / 255.0; };
        EXPECT_NEAR(shown.red(), over(row.tint.red()), 2) << row.what;
        EXPECT_NEAR(shown.green(), over(row.tint.green()), 2) << row.what;
        EXPECT_NEAR(shown.blue(), over(row.tint.blue()), 2) << row.what;
    }
    // Ready again with no hint: the sub line is hidden and the card gives up its height.
    const int withSub = card.height();
    click(card.dismissButton());
    ASSERT_TRUE(runUntil([&] { return card.accent() == Zavren::good; }));
    settle();
    EXPECT_FALSE(card.sub()->isVisible());
    EXPECT_LT(card.height(), withSub);
}

TEST_F(StatusViews, FactsStandInTheMiddleOfThePictureRow) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    showWindow();
    HeroCard& card = *content_->statusScreen()->card();
    const QRect picture(card.picture()->mapTo(&card, QPoint(0, 0)), card.picture()->size());
    for (FactColumn* column : {card.leftFacts(), card.rightFacts()}) {
        const auto views = column->findChildren<FactView*>();
        ASSERT_FALSE(views.empty());
        int top = 1 << 20, bottom = -1;
        for (FactView* v : views) {
            const QRect r(v->mapTo(&card, QPoint(0, 0)), v->size());
            top = std::min(top, r.top());
            bottom = std::max(bottom, r.bottom());
        }
        // The stack, with its 6 points above, centred on the row (the picture's height).
        const double middle = (top - 6 + bottom) / 2.0;
        EXPECT_LE(std::abs(middle - picture.center().y()), 1.0)
            << "facts " << top << ".." << bottom << ", picture " << picture.top() << ".." << picture.bottom();
    }
}

TEST_F(StatusViews, ACancelledRunThatIsContinuedGetsItsCancelButtonBack) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    JobRecord job = put("20300101000000000-aaaaaa", JobState::printing, 2, 10);
    showWindow();
    HeroCard& card = *content_->statusScreen()->card();
    SmallButton* cancel = card.progress()->cancel();
    ASSERT_TRUE(cancel->isVisible());
    click(cancel);
    EXPECT_FALSE(cancel->isEnabled()) << "grey at once";
    // The run ends failed (the cable went as it was cancelled) and the person continues the job: the
    // service queues it again as a new run, which starts printing.
    job.state = JobState::failed;
    job.messageKey = "job.linklost";
    store(job);
    settle();
    model_->service()->pauseIntake(); // the worker leaves the queued run to the test
    model_->service()->continueJob(job.id);
    JobRecord again = stored(job.id);
    ASSERT_EQ(again.attempts, job.attempts + 1);
    again.state = JobState::printing;
    store(again);
    settle();
    ASSERT_TRUE(card.progress()->isVisible());
    EXPECT_TRUE(card.progress()->cancel()->isEnabled()) << "the new run can be cancelled";
    // Pressed again, it is grey again for this run.
    click(card.progress()->cancel());
    EXPECT_FALSE(card.progress()->cancel()->isEnabled());
}
