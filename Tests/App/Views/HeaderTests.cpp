// The header: its regular and compact layouts either side of 600 points, which clicks reach the band,
// the sheen's place at chosen times, the band's and rings' colours, the count badges (text, colour,
// size, overhang) and the language button's name that shrinks before it is cut; and each flag's shapes
// at 22 × 14 and scaled.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPainter>

#include "App/Chrome/Flag.hpp"
#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/HeaderButton.hpp"
#include "App/Chrome/LanguageButton.hpp"
#include "App/Chrome/Logo.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// One counter for each header action. The order of the fields matters: the click test writes its
// expectations as {jobs, bell, lang, background}.
struct Presses {
    int jobs = 0;
    int bell = 0;
    int lang = 0;
    int background = 0;
};

// Gives each test a pinned clock, the English language and zeroed counters. Tests build their
// headers with make() and may pin another time or switch the language, which TearDown undoes.
class Header : public ::testing::Test {
protected:
    // Widgets can't be created before the application object exists, so it is set up once, ahead
    // of the first test.
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        // A fixed time keeps the sheen in one place, so two pictures taken in a test can be
        // compared. 600,000,000 seconds is 6 seconds into a pass of 9.
        FrameClock::pin(600'000'000.0);
        L10n::shared().setLanguage("en");
    }
    void TearDown() override {
        // The pinned time and the language are shared by the whole process and would otherwise
        // carry over into later tests.
        FrameClock::pin(std::nullopt);
        L10n::shared().setLanguage("en");
    }

    // A header of the given width on its own, with counting actions.
    std::unique_ptr<HeaderBand> make(int width, Qt::LayoutDirection direction = Qt::LeftToRight) {
        // The actions go in the order jobs, bell, lang, background. They capture the fixture, so a
        // header must not outlive its test; the tests keep theirs in locals.
        auto header =
            std::make_unique<HeaderBand>(HeaderActions{[this] { ++presses.jobs; }, [this] { ++presses.bell; },
                                                       [this] { ++presses.lang; }, [this] { ++presses.background; }});
        header->setLayoutDirection(direction);
        header->resize(width, HeaderBand::height);
        HeaderFigures figures;
        figures.langName = QStringLiteral("English");
        figures.langCode = QStringLiteral("en");
        // The two counts give both kinds of badge from the start: 3 is a single digit, and 12 is
        // shown as 9+.
        figures.jobsCount = 3;
        figures.bellCount = 12;
        header->show(figures);
        // Named with its class to reach the widget's own show(), which makes it visible, and not
        // the show() above that takes figures.
        header->QWidget::show();
        settle();
        return header;
    }

    Presses presses;
};

// Lays a translucent colour over an opaque one, channel by channel, and returns an opaque result.
// White at 18/255 over a red of 94 gives 255 × 18/255 + 94 × 237/255 = 105.4, so 105.
QRgb mix(QRgb under, QColor over) {
    const double a = over.alphaF();
    auto m = [a](int b, int o) { return static_cast<int>(std::lround(o * a + b * (1 - a))); };
    return qRgb(m(qRed(under), over.red()), m(qGreen(under), over.green()), m(qBlue(under), over.blue()));
}

} // namespace

TEST_F(Header, RegularFromSixHundredPointsAndCompactBelow) {
    EXPECT_FALSE(HeaderBand::compactAt(600));
    // The limit applies to fractions too: half a point under 600 is already compact.
    EXPECT_TRUE(HeaderBand::compactAt(599.5));
    struct Case {
        int width;
        bool compact;
        QRect logo; // left-to-right
        QPoint title;
        QSize lang;
        int trailing;   // from the language button's right edge to the band's
        int buttonsTop; // the round buttons' top edge
        int gapBell;    // between the jobs and notice buttons
        int gapLang;    // between the notice and language buttons
    };
    // The trailing numbers place the buttons from the right. At 760 the language button starts at
    // 760 − 19 − 132 = 609, the notice button at 609 − 9 − 34 = 566 and the jobs button at 566 − 6
    // − 34 = 526. At 420 they start at 378, 342 and 306.
    const Case cases[] = {
        {760, false, QRect(16, 24, 88, 36), {140, 20}, {132, 30}, 19, 12, 6, 9},
        {600, false, QRect(16, 24, 88, 36), {140, 20}, {132, 30}, 19, 12, 6, 9},
        {599, true, QRect(14, 14, 73, 30), {118, 11}, {34, 34}, 8, 10, 2, 2},
        {420, true, QRect(14, 14, 73, 30), {118, 11}, {34, 34}, 8, 10, 2, 2},
    };
    for (const auto& c : cases) {
        auto header = make(c.width);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(header->compact(), c.compact);
        EXPECT_EQ(header->logo()->geometry(), c.logo);
        EXPECT_EQ(header->title()->pos(), c.title);
        LanguageButton* lang = header->langButton();
        EXPECT_EQ(lang->size(), c.lang);
        EXPECT_EQ(lang->compact(), c.compact);
        // Uses x plus width for the edge, because QRect::right() is one less than that.
        EXPECT_EQ(c.width - (lang->x() + lang->width()), c.trailing);
        HeaderButton* jobs = header->jobsButton();
        HeaderButton* bell = header->bellButton();
        EXPECT_EQ(jobs->size(), QSize(34, 34));
        EXPECT_EQ(bell->size(), QSize(34, 34));
        EXPECT_EQ(jobs->y(), c.buttonsTop);
        EXPECT_EQ(bell->x() - (jobs->x() + jobs->width()), c.gapBell);
        EXPECT_EQ(lang->x() - (bell->x() + bell->width()), c.gapLang);
        // All three centred on one line.
        EXPECT_EQ(lang->geometry().center().y(), jobs->geometry().center().y());
        // The full name is kept in the compact layout as well, where the button is only 34 wide.
        EXPECT_EQ(lang->accessibleName(), QStringLiteral("English"));
    }
}

TEST_F(Header, ArabicMirrorsTheLayersButNotTheBand) {
    auto header = make(760, Qt::RightToLeft);
    // Mirroring keeps a layer's distance from its leading edge: the logo's 16 points now count
    // from the right, so it starts at 760 − 16 − 88 = 656.
    EXPECT_EQ(header->logo()->geometry(), QRect(760 - 16 - 88, 24, 88, 36));
    // The title's right edge is compared, because its x depends on how wide the text is.
    EXPECT_EQ(header->title()->x() + header->title()->width(), 760 - 140);
    EXPECT_EQ(header->langButton()->x(), 19) << "the buttons at the trailing end, now the left";
    EXPECT_LT(header->langButton()->x(), header->bellButton()->x());
    EXPECT_LT(header->bellButton()->x(), header->jobsButton()->x());
    // The rings stay where the band's own coordinates put them: 190 points in from the right.
    auto left = make(760);
    const QImage a = grabbed(*header);
    const QImage b = grabbed(*left);
    // The point lies 29 below the rings' centre at (570, 43), on the ring of radius 29. Both
    // headers are drawn at the same pinned time, so the sheen can't cause a difference.
    EXPECT_EQ(colourAt(a, {760 - 190, 43 + 29}), colourAt(b, {760 - 190, 43 + 29}));
    // Guards against a match on bare gradient: 22 below the centre is between the rings of radius
    // 14 and 29, so the two colours must differ.
    EXPECT_NE(colourAt(a, {760 - 190, 43 + 29}), colourAt(a, {760 - 190, 43 + 22})) << "a ring there";
}

TEST_F(Header, ClicksOnLogoAndTitleReachTheBandButtonsDoNot) {
    auto header = make(760);
    struct Case {
        const char* what;
        QPoint at;
        Presses expected;
    };
    HeaderButton* jobs = header->jobsButton();
    // badgeRect() is in the button's coordinates, while the cases use the band's, hence the shift
    // by the button's position.
    const QRect badge = jobs->badgeRect().translated(jobs->pos());
    // The button takes clicks on its whole square, corners included. The badge sticks out 2 points
    // to the right, and a click on that overhang counts for the band: at x + 35 the 34-point
    // button has already ended.
    const Case cases[] = {
        {"logo", header->logo()->geometry().center(), {0, 0, 0, 1}},
        {"title", header->title()->geometry().center(), {0, 0, 0, 1}},
        {"empty band", {400, 70}, {0, 0, 0, 1}},
        {"jobs button", jobs->geometry().center(), {1, 0, 0, 0}},
        {"jobs button's corner", jobs->geometry().bottomLeft() + QPoint(1, -1), {1, 0, 0, 0}},
        {"notice button", header->bellButton()->geometry().center(), {0, 1, 0, 0}},
        {"language button", header->langButton()->geometry().center(), {0, 0, 1, 0}},
        {"badge over the button", QPoint(badge.left() + 2, jobs->y() + 1), {1, 0, 0, 0}},
        {"badge past the button", QPoint(jobs->x() + jobs->width() + 1, jobs->y() + 2), {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        presses = {};
        // Where a real click lands: the child under the point that takes clicks, else the band.
        QWidget* target = header->childAt(c.at);
        if (!target) target = header.get();
        // The event goes straight to the widget it is given, without a search for the one under
        // the point. So the target is looked up first, and the point is converted to its
        // coordinates.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(header.get(), c.at));
        settle();
        // All four counters are compared, so a click that ran a second action as well would fail.
        EXPECT_EQ(presses.jobs, c.expected.jobs) << c.what;
        EXPECT_EQ(presses.bell, c.expected.bell) << c.what;
        EXPECT_EQ(presses.lang, c.expected.lang) << c.what;
        EXPECT_EQ(presses.background, c.expected.background) << c.what;
    }
}

TEST_F(Header, SheenCrossesEveryNineSecondsFromTheClockAlone) {
    // At phase 1/2 the sheen's middle row spans x0 − 7 .. x0 + 31 with x0 = (760 + 240) / 2 − 120.
    const double t0 = 9.0 * 66'666'667; // a whole number of passes: phase 0
    auto header = make(760);
    struct Case {
        double t;
        bool lit; // the point (388, 43) lies in the sheen
    };
    // Five moments in two passes, lit only at the half. At t0 + 3.3 the phase is 0.367, which puts
    // x0 at 1000 × 0.367 − 120 = 247 and the lit span at 240 to 278, well short of 388.
    const Case cases[] = {
        {t0, false}, {t0 + 4.5, true}, {t0 + 9 + 4.5, true}, {t0 + 4.5 - 1.2, false}, {t0 + 8.99, false}};
    // One second into the pass, x0 is about −9 and the sheen ends near x 22, so the point at 388
    // shows the bare band to compare with.
    FrameClock::pin(t0 + 1.0);
    header->repaint();
    const QRgb dark = colourAt(grabbed(*header), {388, 43});
    for (const auto& c : cases) {
        // The same header is used at every time, including a step back from the fourth case's
        // predecessor, so the place of the sheen can't depend on earlier drawings.
        FrameClock::pin(c.t);
        const QImage first = grabbed(*header);
        const QImage again = grabbed(*header);
        EXPECT_EQ(first, again) << "two drawings at the same time are the same, t=" << c.t;
        const QRgb at = colourAt(first, {388, 43});
        // The sheen is white at 0x12, that is 18/255, over the band. It is a faint change, hence
        // the small tolerance.
        if (c.lit) EXPECT_TRUE(nearColour(at, mix(dark, hexColor(0x12FFFFFF)), 2)) << hexOf(at) << " t=" << c.t;
        else EXPECT_EQ(at, dark) << "t=" << c.t;
    }
    // Its corners at phase 0 and just before 1: wholly outside the band.
    const QPolygonF start = HeaderBand::sheen(760, 86, 0);
    EXPECT_DOUBLE_EQ(start[1].x(), -74);
    // Just under 9, because 9 itself is phase 0 again and would put the sheen back at the left.
    const QPolygonF end = HeaderBand::sheen(760, 86, 8.9999999);
    EXPECT_NEAR(end[3].x(), 760 + 90, 0.001);
    // Unix time gives the same phase (the two clocks differ by a multiple of 9 seconds).
    EXPECT_EQ(HeaderBand::sheen(760, 86, 100), HeaderBand::sheen(760, 86, 100 + FrameClock::epoch2001));
}

TEST_F(Header, BandAndRingColours) {
    FrameClock::pin(0.0); // the sheen wholly outside
    auto header = make(760);
    const QImage image = grabbed(*header);
    EXPECT_TRUE(nearColour(colourAt(image, {0, 0}), Zavren::deep.rgb())) << hexOf(colourAt(image, {0, 0}));
    EXPECT_TRUE(nearColour(colourAt(image, {759, 85}), Zavren::purple.rgb())) << hexOf(colourAt(image, {759, 85}));
    // Each ring is a 2-point white line at 30/255 over the gradient, read where no button covers it.
    auto band = [](QPoint p) {
        // The colour expected from the gradient alone. It runs from (0, 0) to (w, 0.9h), and t is
        // how far along that line the pixel's centre projects. For (570, 64) this gives 438572 /
        // 583591 = 0.75, so the red is 94 + 0.75 × 53, or 134.
        const double w = 760, h = 86;
        const double x = p.x() + 0.5, y = p.y() + 0.5;
        const double t = (x * w + y * 0.9 * h) / (w * w + 0.81 * h * h);
        auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + t * (b - a))); };
        const QColor d = Zavren::deep, q = Zavren::purple;
        return qRgb(lerp(d.red(), q.red()), lerp(d.green(), q.green()), lerp(d.blue(), q.blue()));
    };
    const int cx = 760 - 190;
    struct RingPoint {
        int r;
        QPoint at;
    };
    // The two small rings are read straight below the centre. The larger ones are read to its
    // left, since 43 + 44 = 87 already lies past the band's 86 points.
    for (const RingPoint& p : {RingPoint{14, {cx, 43 + 14}}, RingPoint{29, {cx, 43 + 29}}, RingPoint{44, {cx - 44, 43}},
                               RingPoint{59, {cx - 59, 43}}}) {
        const QRgb ring = colourAt(image, p.at);
        EXPECT_TRUE(nearColour(ring, mix(band(p.at), hexColor(0x1EFFFFFF)), 6)) << p.r << " " << hexOf(ring);
    }
    // The rings of 14 and 29 cover 13 to 15 and 28 to 30 points from the centre, so 21 points away
    // there is only gradient.
    const QPoint plain(cx, 43 + 21);
    EXPECT_TRUE(nearColour(colourAt(image, plain), band(plain), 6))
        << "between rings " << hexOf(colourAt(image, plain));
}

TEST_F(Header, BadgesCountColourAndNeverResizeTheButton) {
    struct Case {
        std::int64_t count;
        const char* text; // "" for no badge
    };
    // Both sides of each limit: a badge appears from 1 up, and the text turns from the digit into
    // 9+ at 10.
    const Case cases[] = {{-1, ""}, {0, ""}, {9, "9"}, {10, "9+"}, {250, "9+"}};
    auto header = make(760);
    for (const bool hand : {false, true}) {
        for (const auto& c : cases) {
            // Starts from the figures already shown and changes only the counts and the hand flag,
            // so the language stays as make() set it.
            HeaderFigures figures = header->figures();
            // jobsCount is unsigned, and −1 would turn into a huge count; the negative case is
            // therefore tested on the notice button alone.
            figures.jobsCount = c.count < 0 ? 0 : static_cast<std::size_t>(c.count);
            figures.jobsHand = hand;
            figures.bellCount = c.count;
            header->show(figures);
            settle();
            EXPECT_EQ(HeaderButton::badgeText(c.count).toStdString(), c.text);
            const QImage image = grabbed(*header);
            for (HeaderButton* b : {header->jobsButton(), header->bellButton()}) {
                const bool jobs = b == header->jobsButton();
                const std::int64_t count = jobs ? static_cast<std::int64_t>(figures.jobsCount) : c.count;
                SCOPED_TRACE(std::string(jobs ? "jobs " : "bell ") + std::to_string(count));
                EXPECT_EQ(b->size(), QSize(34, 34));
                const bool shown = count >= 1;
                EXPECT_EQ(b->badge()->isVisible(), shown);
                // Without a badge there is no shape or colour to check.
                if (!shown) continue;
                const QRect badge = b->badgeRect().translated(b->pos());
                EXPECT_EQ(badge.height(), 16);
                // Compares two conditions, so it fails in both directions: a wide badge for one
                // digit, or a round one for 9+.
                EXPECT_EQ(badge.width() == 16, count <= 9) << "one digit is a circle, 9+ a short capsule";
                EXPECT_EQ(badge.right(), b->geometry().right() + 2) << "overhangs by 2 to the side";
                EXPECT_EQ(badge.top(), b->y() - 1) << "and by 1 upwards";
                // Only the jobs badge changes with the hand flag, from grey to the busy amber; the
                // notice badge is red in both rounds.
                const QColor fill = jobs ? (hand ? Zavren::busy : hexColor(0xFF8A808C)) : hexColor(0xFFE53935);
                // Read 3 points below the badge's top, since at its centre the text could cover
                // the fill.
                const QRgb at = colourAt(image, {badge.center().x(), badge.top() + 3});
                EXPECT_TRUE(nearColour(at, fill.rgb(), 6)) << hexOf(at);
            }
        }
    }
}

TEST_F(Header, TooltipsAndGlyphs) {
    auto header = make(760);
    EXPECT_EQ(header->jobsButton()->toolTip(), QStringLiteral("Jobs on this computer"));
    EXPECT_EQ(header->bellButton()->toolTip(), QStringLiteral("Notifications"));
    HeaderButton lang(Panel::lang, 30, {});
    lang.setCount(0, Zavren::gray);
    EXPECT_EQ(lang.toolTip(), QStringLiteral("Notifications")) << "anything but jobs is the bell";
    L10n::shared().setLanguage("vi");
    // The figures are the same as before; handing them over again is what gives the header the
    // chance to take up the new language.
    header->show(header->figures());
    EXPECT_EQ(header->jobsButton()->toolTip(), L10n::t("jobs.title"));
    // Needed beside the line above: if the lookup gave the English text for Vietnamese, that
    // comparison alone would still hold.
    EXPECT_NE(header->jobsButton()->toolTip(), QStringLiteral("Jobs on this computer"));
    // The list glyph's middle stroke and the bell's body, both in the dark accent on the white disc.
    auto accent = [](QRgb c) { return qGreen(c) < 0x90 && qRed(c) > qGreen(c) + 20 && qBlue(c) > qGreen(c) + 20; };
    const QImage image = grabbed(*header);
    HeaderButton* jobs = header->jobsButton();
    const QPointF disc(jobs->width() / 2.0, jobs->height() / 2.0);
    // Asks the button where its strokes are instead of repeating numbers here. The disc is 30
    // points wide in a button of 34, so it starts at (2, 2), and index 1 is the middle stroke.
    const double middle = jobs->listStrokes(QRectF(disc - QPointF(15, 15), QSizeF(30, 30)))[1].y1();
    const QPoint jobsCentre = jobs->geometry().topLeft() + QPoint(jobs->width() / 2, static_cast<int>(middle));
    // Accent here means a green below 0x90 with red and blue each more than 20 above it, which
    // allows for smoothed edges but excludes white and grey.
    EXPECT_TRUE(accent(colourAt(image, jobsCentre))) << hexOf(colourAt(image, jobsCentre));
    EXPECT_EQ(colourAt(image, jobsCentre + QPoint(0, -12)), 0xFFFFFFFFu) << "white disc above the glyph";
    const QPoint bellCentre = header->bellButton()->geometry().center();
    EXPECT_TRUE(accent(colourAt(image, bellCentre + QPoint(0, 1))))
        << hexOf(colourAt(image, bellCentre + QPoint(0, 1)));
}

TEST_F(Header, LanguageNameShrinksToThreeQuartersThenIsCut) {
    struct Case {
        QString name;
        double least;
        double most;
    };
    // The name starts at 12.5 points and may shrink to three quarters, 9.375. The first fits as it
    // is, the second must shrink (12.4 excludes the full size), and the third ends at the lower
    // limit.
    const Case cases[] = {
        {QStringLiteral("English"), 12.5, 12.5},
        {QStringLiteral("Englishhhhhh"), 9.375, 12.4},
        {QStringLiteral("A very long language name indeed"), 9.375, 9.375},
    };
    for (const auto& c : cases) {
        LanguageButton b({});
        b.setLanguage(c.name, QStringLiteral("en"), false);
        EXPECT_GE(b.namePoints(), c.least) << c.name.toStdString();
        EXPECT_LE(b.namePoints(), c.most) << c.name.toStdString();
        // The name's length must not change the button: it is 132 by 30 for all three.
        EXPECT_EQ(b.size(), QSize(132, 30));
    }
    LanguageButton compact({});
    compact.setLanguage(QStringLiteral("ខ្មែរ"), QStringLiteral("km"), true);
    EXPECT_EQ(compact.size(), QSize(34, 34));
    EXPECT_EQ(compact.accessibleName(), QStringLiteral("ខ្មែរ"));
    // The flag of 18 by 12 is centred in the 34-point square: (34 − 18) / 2 = 8 and (34 − 12) / 2
    // = 11.
    EXPECT_EQ(compact.flagRect(), QRectF(8, 11, 18, 12));
}

TEST(Flags, EachFlagFromItsTable) {
    app();
    struct Probe {
        QPoint at;
        QRgb colour;
    };
    struct Case {
        const char* code;
        QSize size;
        std::vector<Probe> probes;
    };
    const QRgb yellow = QColor(Qt::yellow).rgb();
    // The British flag's narrow white fimbriation has no whole pixel at 22 × 14: read it at 44 × 28.
    const std::vector<Probe> british = {{{10, 1}, 0xFF012169}, {{21, 1}, 0xFFC8102E}, {{17, 26}, 0xFFFFFFFF},
                                        {{1, 13}, 0xFFC8102E}, {{1, 10}, 0xFFFFFFFF}, {{40, 21}, 0xFF012169},
                                        {{5, 3}, 0xFFC8102E}};
    // Probes are pixels of the picture at the size given, so they change with it: (20, 13) at 44 ×
    // 28 is the spot near (10, 6) at 22 × 14. Codes must match exactly: "EN" and "Vi", like an
    // empty or unknown code, give the British flag.
    const std::vector<Case> cases = {
        {"vi", {22, 14}, {{{1, 1}, 0xFFDA251D}, {{10, 6}, 0xFFFFD700}, {{20, 12}, 0xFFDA251D}}},
        {"zh", {22, 14}, {{{1, 12}, 0xFFEE1C25}, {{4, 4}, yellow}, {{20, 12}, 0xFFEE1C25}}},
        {"my", {22, 14}, {{{1, 1}, 0xFFFECB00}, {{1, 7}, 0xFF34B233}, {{1, 12}, 0xFFEA2839}, {{10, 6}, 0xFFFFFFFF}}},
        {"ar", {22, 14}, {{{1, 1}, 0xFFCE1126}, {{1, 7}, 0xFFFFFFFF}, {{1, 12}, 0xFF000000}, {{10, 7}, 0xFF007A3D}}},
        {"ar", {44, 28}, {{{20, 13}, 0xFF007A3D}, {{12, 13}, 0xFFFFFFFF}}},
        {"th",
         {22, 14},
         {{{1, 0}, 0xFFA51931},
          {{1, 3}, 0xFFF4F5F8},
          {{1, 6}, 0xFF2D2A4A},
          {{1, 10}, 0xFFF4F5F8},
          {{1, 13}, 0xFFA51931}}},
        {"lo", {22, 14}, {{{1, 1}, 0xFFCE1126}, {{1, 5}, 0xFF002868}, {{10, 6}, 0xFFFFFFFF}, {{1, 12}, 0xFFCE1126}}},
        {"km",
         {22, 14},
         {{{1, 1}, 0xFF032EA1},
          {{1, 5}, 0xFFE00025},
          {{10, 8}, 0xFFFFFFFF},
          {{10, 5}, 0xFFFFFFFF},
          {{1, 12}, 0xFF032EA1}}},
        {"hi", {22, 14}, {{{1, 1}, 0xFFFF9933}, {{1, 7}, 0xFFFFFFFF}, {{1, 12}, 0xFF138808}, {{10, 6}, 0xFFFFFFFF}}},
        {"hi", {88, 56}, {{{44, 20}, 0xFF000080}, {{44, 28}, 0xFFFFFFFF}, {{4, 50}, 0xFF138808}}},
        {"en", {44, 28}, british},
        {"EN", {44, 28}, british},
        {"Vi", {44, 28}, british},
        {"", {44, 28}, british},
        {"xx", {44, 28}, british},
        // 18 × 12: the stripes still fill the height; features scale by 18/22.
        {"ar", {18, 12}, {{{1, 0}, 0xFFCE1126}, {{1, 5}, 0xFFFFFFFF}, {{1, 11}, 0xFF000000}}},
        {"km", {18, 12}, {{{1, 1}, 0xFF032EA1}, {{1, 6}, 0xFFE00025}, {{1, 11}, 0xFF032EA1}}},
    };
    for (const auto& c : cases) {
        QImage image(c.size, QImage::Format_ARGB32);
        // A new image has undefined contents. Starting from transparent means a pixel the flag
        // leaves out keeps alpha 0 and fails the check for 255 below.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter, and with it the drawing, before the pixels are
            // read.
            QPainter painter(&image);
            Flags::paint(painter, QRectF(QPointF(0, 0), QSizeF(c.size)), QString::fromLatin1(c.code));
        }
        for (const auto& p : c.probes) {
            const QRgb at = image.pixel(p.at);
            EXPECT_TRUE(nearColour(at, p.colour, 3) && qAlpha(at) == 255)
                << c.code << " " << c.size.width() << " at " << p.at.x() << "," << p.at.y() << ": " << hexOf(at)
                << " wanted " << hexOf(p.colour);
        }
    }
}
