// The printer tab's building blocks: filled icons fitted to their own bounds, the round icon button's
// looks and hit area, the fact card's rows, and the alert text of a set-up result.
#include "Tests/App/Views/ViewsKit.hpp"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPainter>

#include "App/PrinterScreen/FilledIcon.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/PrinterScreen/FactCard.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Paints `d` in black on an opaque white image whose whole area is the target frame, so a pixel's
// gray level tells ink from background. The white fill has to come before painting, because a new
// QImage starts with undefined contents.
QImage filled(const std::string& d, QSize frame) {
    QImage image(frame, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    FilledIcon::paint(painter, QRectF(QPointF(0, 0), QSizeF(frame)), d, Qt::black);
    return image;
}

// The two thresholds leave a gap: a gray from 60 to 250, such as a softened edge pixel, is neither
// dark nor white. Sample points therefore have to keep clear of a shape's edges.
bool dark(QRgb c) { return qGray(c) < 60; }
bool white(QRgb c) { return qGray(c) > 250; }

// The colour `over` at opacity `a` laid on white.
QRgb onWhite(const QColor& over, double a) {
    // Each channel is blended by itself and rounded: a channel of 0 at opacity 0.09 gives 255 *
    // 0.91 = 232.05, so 232.
    auto mix = [a](int c) { return static_cast<int>(std::lround(255 * (1 - a) + c * a)); };
    return qRgb(mix(over.red()), mix(over.green()), mix(over.blue()));
}

// The slack holds per channel and is inclusive; alpha is not compared.
bool near(QRgb a, QRgb b, int slack = 3) {
    return std::abs(qRed(a) - qRed(b)) <= slack && std::abs(qGreen(a) - qGreen(b)) <= slack &&
        std::abs(qBlue(a) - qBlue(b)) <= slack;
}

class Blocks : public ::testing::Test {
protected:
    // Runs once before the suite's first test, since Qt widgets can't be constructed without an
    // application object.
    static void SetUpTestSuite() { app(); }
    // The language is shared by the whole process and the last test here switches it to Arabic, so
    // it is set again before each test that compares English text.
    void SetUp() override { L10n::shared().setLanguage("en"); }
};

TEST_F(Blocks, AFilledIconFillsItsFrameOnTheAxisThatLimitsIt) {
    // A path 24 wide and 12 high, away from the origin, in a 48 × 48 frame: 48 × 24, 12 free above and below.
    const QImage wide = filled("M10 30h24v12H10z", {48, 48});
    // The ink covers y 12 to 36, so rows 10 and 37 must stay white while 13 and 34 are dark.
    // Columns 1 and 46 show that it reaches nearly edge to edge.
    EXPECT_TRUE(white(wide.pixel(24, 10)));
    EXPECT_TRUE(dark(wide.pixel(24, 13)));
    EXPECT_TRUE(dark(wide.pixel(1, 24)));
    EXPECT_TRUE(dark(wide.pixel(46, 24)));
    EXPECT_TRUE(dark(wide.pixel(24, 34)));
    EXPECT_TRUE(white(wide.pixel(24, 37)));
    // A tall one fills the height and is centred across.
    const QImage tall = filled("M0 0h6v24H0z", {48, 48});
    // The 6 × 24 path doubles to 12 × 48 and spans x 18 to 30: columns 17 and 31 lie just outside
    // it, 19 and 29 just inside.
    EXPECT_TRUE(white(tall.pixel(17, 24)));
    EXPECT_TRUE(dark(tall.pixel(19, 1)));
    EXPECT_TRUE(dark(tall.pixel(29, 46)));
    EXPECT_TRUE(white(tall.pixel(31, 24)));
}

TEST_F(Blocks, AFilledIconWithNothingToFillDrawsNothing) {
    // The last path is a horizontal line with a width of 38 and a height of 0. It encloses no
    // area, and a scale worked out from its height would divide by zero.
    for (const char* d : {"", "no path here", "M2 5H40"}) {
        const QImage image = filled(d, {24, 24});
        // The result is gathered over all 576 pixels, so a failing path is reported once, by its
        // own text.
        bool blank = true;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) blank &= white(image.pixel(x, y));
        EXPECT_TRUE(blank) << d;
    }
}

TEST_F(Blocks, TheGlyphsAreFilledShapes) {
    for (const char* d : {Symbols::printer, Symbols::usb}) {
        const QImage image = filled(d, {72, 72});
        int inked = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 72; ++x) inked += dark(image.pixel(x, y));
        // 72 * 72 / 8 is 648, so more than an eighth of the frame must be solid ink. Softened edge
        // pixels don't count, which keeps a thin outline from passing easily.
        EXPECT_GT(inked, 72 * 72 / 8) << d;
    }
}

TEST_F(Blocks, ARoundIconLooksByHoverAndDanger) {
    struct Case {
        const char* name;
        bool danger;
        bool hover;
        QRgb fill;    // inside the circle, away from the symbol
        bool redMark; // the symbol is red rather than purple
    } const cases[] = {
        {"plain, away", false, false, qRgb(255, 255, 255), false},
        {"plain, under the pointer", false, true, Zavren::wash.rgb(), false},
        {"danger, away", true, false, qRgb(255, 255, 255), false},
        {"danger, under the pointer", true, true, onWhite(Zavren::bad, 0.09), true},
    };
    for (const auto& c : cases) {
        QWidget host;
        // A white host gives translucent button colours a known ground; the expected fill from
        // onWhite holds only over white.
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::white));
        host.resize(40, 30);
        auto* icon = new RoundIcon("xmark", "Remove printer", c.danger, {}, &host);
        icon->move(0, 0);
        host.show();
        // The pointer is imitated by an enter event. sendEvent delivers it before returning, so
        // the hover state is in place when the host is grabbed below.
        if (c.hover) {
            QEnterEvent enter(QPointF(14, 12), QPointF(14, 12), QPointF(14, 12));
            QCoreApplication::sendEvent(icon, &enter);
        }
        EXPECT_EQ(icon->hover(), c.hover) << c.name;
        const QImage image = grabbed(host);
        // With the circle's centre at (14, 12), this point is 7 to the left on the middle row,
        // between the cross's left arms.
        EXPECT_TRUE(near(colourAt(image, {7, 12}), c.fill)) << c.name << " " << std::hex << colourAt(image, {7, 12});
        // The cross's arms near the centre.
        const QRgb mark = colourAt(image, {11, 9});
        // Guards the next check: a white pixel has equal red and blue, so a sample that missed the
        // cross would pass as "not red".
        EXPECT_FALSE(white(mark)) << c.name;
        EXPECT_EQ(qRed(mark) - qBlue(mark) > 60, c.redMark) << c.name << " " << std::hex << mark;
        EXPECT_EQ(icon->toolTip(), "Remove printer");
    }
}

TEST_F(Blocks, OnlyTheCircleOfARoundIconTakesClicks) {
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget host;
        host.setLayoutDirection(direction);
        host.resize(40, 30);
        int clicks = 0;
        auto* icon = new RoundIcon(
            "pencil", "Rename printer", false, [&] { ++clicks; }, &host);
        host.show();
        const QRectF circle = icon->circle();
        EXPECT_EQ(circle.width(), 24);
        // The 2 points of space are on the leading side.
        EXPECT_EQ(circle.left(), direction == Qt::LeftToRight ? 2 : 0);
        // From a centre at (14, 12), the point (3, 1) is about 15.6 away and (24, 22) about 14.1.
        // Both are beyond the radius of 12 yet inside the square around the circle.
        click(icon, QPoint(static_cast<int>(circle.left()) + 1, 1)); // a corner of the square
        click(icon, QPoint(static_cast<int>(circle.right()) - 2, 22));
        EXPECT_EQ(clicks, 0);
        click(icon, circle.center().toPoint());
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(Blocks, AFactCardHasAHairlineUnderEveryRowButTheLast) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{4}}) {
        std::vector<FactCard::Row> rows;
        // The 80 extra letters make each value too long for one line of the 330-wide card, and row
        // 1 alone gets a colour of its own.
        for (std::size_t i = 0; i < n; ++i) {
            rows.push_back({QString("Label %1").arg(i), QString("Value %1 ").arg(i) + QString(80, 'x'),
                            i == 1 ? std::optional<QColor>(Zavren::bad) : std::nullopt});
        }
        QWidget host;
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::white));
        auto* card = new FactCard(Symbols::printer, "Printer", rows, &host);
        // The width is fixed before adjustSize so that the height is worked out for that width;
        // the host is then sized from the result.
        card->setFixedWidth(330);
        card->adjustSize();
        host.resize(340, card->height() + 10);
        host.show();
        settle();
        EXPECT_GE(card->height(), static_cast<int>(n) * FactCard::rowHeight + 10 + 8 + 16);
        const QImage image = grabbed(host);
        int hairlines = 0;
        for (std::size_t i = 0; i < n; ++i) {
            QWidget* row = card->rowWidget(i);
            ASSERT_NE(row, nullptr);
            EXPECT_GE(row->height(), FactCard::rowHeight);
            EXPECT_EQ(row->toolTip(), rows[i].value); // the whole value, however it is cut
            // QRect's bottomLeft is the last pixel line inside the row, which is where the
            // hairline is looked for. Since geometry() is relative to the parent, mapping from the
            // card relies on rows being its direct children.
            const QPoint under = card->mapTo(&host, row->geometry().bottomLeft() + QPoint(row->width() / 2, 0));
            // Each match adds one, so one row must give 0 and four rows 3.
            hairlines += near(colourAt(image, under), Zavren::line.rgb(), 2);
        }
        EXPECT_EQ(hairlines, static_cast<int>(n) - 1) << n << " rows";
    }
}

TEST_F(Blocks, SayTurnsASetupResultIntoAnAlertTitle) {
    struct Case {
        const char* name;
        SetupResult result;
        std::optional<QString> text;
    } const cases[] = {
        {"done", SetupResult::done(), std::nullopt},
        {"declined", SetupResult::declined(), QString("Nothing changed: administrator permission was not given.")},
        {"failed", SetupResult::failed("lpadmin: Unauthorized\nsecond line"),
         QString("The printer setup could not be changed:\nlpadmin: Unauthorized\nsecond line")},
        {"failed without words", SetupResult::failed(""), QString("The printer setup could not be changed:\n")},
    };
    // A finished setup gives no text at all, whereas a failure gives the heading followed by the
    // tool's message unchanged, later lines included.
    for (const auto& c : cases) EXPECT_EQ(PrinterScreen::say(c.result), c.text) << c.name;
    // Both sides of the next check are looked up in Arabic. The check after it shows that a
    // translation was really used, because an English fallback would satisfy the first one alone.
    L10n::shared().setLanguage("ar");
    EXPECT_EQ(PrinterScreen::say(SetupResult::declined()), L10n::t("setup.declined"));
    EXPECT_NE(L10n::t("setup.declined"), "Nothing changed: administrator permission was not given.");
}

} // namespace
