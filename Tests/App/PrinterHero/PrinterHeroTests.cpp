// The illustration's pixels: where the design space lands in a frame, that one moment always gives
// the same picture, colours at known points, its left-to-right drawing in Arabic, the frame ticker,
// and screenshots of the seven modes in English and Arabic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/L10n/Qt/LanguageDirection.hpp"
#include "App/PrinterHero/PrinterHero.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Theme/Zavren.hpp"
#include "Tests/App/ViewsSupport/ViewsApp.hpp"

using namespace orlix;
using views::app;

namespace {

// The illustration at time t in a frame of `size`, on white.
QImage drawn(const HeroInputs& in, double t, QSize size = {220, 160}) {
    app();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PrinterHero::draw(painter, QSizeF(size), in, t);
    painter.end();
    return image;
}

QRgb at(const QImage& image, QPointF p) { return image.pixel(static_cast<int>(p.x()), static_cast<int>(p.y())); }

const char* modeName(HeroMode mode) {
    static const char* const names[] = {"ready", "receiving", "printing", "waiting", "attention", "error", "offline"};
    return names[static_cast<int>(mode)];
}

const HeroMode allModes[] = {HeroMode::ready,     HeroMode::receiving, HeroMode::printing, HeroMode::waiting,
                             HeroMode::attention, HeroMode::error,     HeroMode::offline};

// The accent the status screen gives each mode.
QColor accentOf(HeroMode mode) {
    switch (mode) {
    case HeroMode::ready: return Zavren::good;
    case HeroMode::receiving:
    case HeroMode::waiting: return Zavren::info;
    case HeroMode::printing: return Zavren::purple;
    case HeroMode::attention: return Zavren::busy;
    case HeroMode::error: return Zavren::bad;
    case HeroMode::offline: return Zavren::gray;
    }
    return Zavren::gray;
}

} // namespace

TEST(PrinterHero, DesignSpaceScaledByTheTighterSideAndCentred) {
    struct Row {
        QSizeF frame;
        double scale, dx, dy;
    };
    const Row rows[] = {
        {{196, 142}, 0.8875, 0.375, 0}, // the hero card's frame: the height decides
        {{220, 160}, 1, 0, 0},          {{440, 160}, 1, 110, 0}, {{220, 320}, 1, 0, 80}, {{110, 160}, 0.5, 0, 40},
    };
    for (const auto& row : rows) {
        const QTransform t = PrinterHero::placement(row.frame);
        EXPECT_NEAR(t.m11(), row.scale, 1e-9) << row.frame.width() << "x" << row.frame.height();
        EXPECT_NEAR(t.m22(), row.scale, 1e-9);
        EXPECT_NEAR(t.dx(), row.dx, 1e-9);
        EXPECT_NEAR(t.dy(), row.dy, 1e-9);
    }
}

TEST(PrinterHero, OneMomentGivesOnePicture) {
    for (HeroMode mode : allModes) {
        const HeroInputs in{mode, accentOf(mode), true, true};
        EXPECT_EQ(drawn(in, 600'000'123.45, {196, 142}), drawn(in, 600'000'123.45, {196, 142})) << modeName(mode);
    }
    // And the picture does move with the time: the glow swells, the sheet comes out.
    EXPECT_NE(drawn({HeroMode::ready, Zavren::good, true, false}, 0),
              drawn({HeroMode::ready, Zavren::good, true, false}, 2.6));
    EXPECT_NE(drawn({HeroMode::printing, Zavren::purple, true, true}, 0.8),
              drawn({HeroMode::printing, Zavren::purple, true, true}, 2.0));
}

TEST(PrinterHero, ColoursAtKnownPoints) {
    struct Row {
        const char* what;
        HeroInputs in;
        double t;
        QPointF point; // design space, drawn at scale 1
        QRgb want;
    };
    const QColor offLight = hexColor(0xFFB8B0BC);
    const Row rows[] = {
        {"error badge's disc, at full breath",
         {HeroMode::error, Zavren::bad, true, false},
         0.9,
         {178, 127},
         Zavren::bad.rgb()},
        {"offline badge grey whatever the accent",
         {HeroMode::offline, Zavren::bad, false, false},
         0.9,
         {178, 127},
         Zavren::gray.rgb()},
        {"ready light green whatever the accent",
         {HeroMode::ready, Zavren::bad, true, false},
         0,
         {187.5, 75.5},
         Zavren::good.rgb()},
        {"printed sheet out of the slot at g 2.0",
         {HeroMode::printing, Zavren::purple, true, true},
         2.0,
         {155, 112},
         0xFFFFFFFF},
        {"exit slot", {HeroMode::ready, Zavren::good, true, false}, 0, {110, 104}, 0xFF3A2E3F},
        {"label bar", {HeroMode::ready, Zavren::good, true, false}, 0, {39, 72.5}, Zavren::purple.rgb()},
        {"USB foot, plugged", {HeroMode::ready, Zavren::good, true, false}, 0, {0, 0}, Zavren::deep.rgb()},
    };
    // The USB mark's foot: the centre of the circle (26, 42) turned −45° about (26, 27), moved by (−6, −7).
    QTransform turn;
    turn.translate(20, 20);
    turn.rotate(-45);
    turn.translate(-26, -27);
    for (const auto& row : rows) {
        const QPointF point = row.point.isNull() ? turn.map(QPointF(26, 42)) : row.point;
        EXPECT_EQ(at(drawn(row.in, row.t), point) | 0xFF000000u, row.want) << row.what;
    }
    // Offline: the light is the grey at the body's 0.45, over the body at 0.45 over white (the body's
    // gradient is about 0xF6F2F7 at the light's height), with no halo around it.
    const QImage offline = drawn({HeroMode::offline, Zavren::bad, false, false}, 0);
    const QColor light = QColor::fromRgb(at(offline, {187.5, 75.5}));
    const auto over = [](double below, double above, double opacity) { return below + (above - below) * opacity; };
    const QColor body(0xF6, 0xF2, 0xF7);
    EXPECT_NEAR(light.red(), over(over(255, body.red(), 0.45), offLight.red(), 0.45), 4);
    EXPECT_NEAR(light.green(), over(over(255, body.green(), 0.45), offLight.green(), 0.45), 4);
    EXPECT_NEAR(light.blue(), over(over(255, body.blue(), 0.45), offLight.blue(), 0.45), 4);
    EXPECT_EQ(at(offline, {180, 68}), at(drawn({HeroMode::offline, Zavren::good, false, false}, 0), {180, 68}))
        << "no halo: the accent shows nowhere near the light";
}

TEST(PrinterHero, NoSheetOnceItHasFaded) {
    // At g 2.55 the printed sheet is gone: the same spot shows the body, not white paper.
    const HeroInputs in{HeroMode::printing, Zavren::purple, true, true};
    EXPECT_EQ(at(drawn(in, 2.0), {155, 112}) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_NE(at(drawn(in, 2.55), {155, 112}) | 0xFF000000u, 0xFFFFFFFFu);
    // Before it comes out (g 0) it lies above the slot, where the clip hides it: the body shows there.
    EXPECT_NE(at(drawn(in, 0.0), {155, 90}) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_NE(at(drawn(in, 0.0), {155, 112}) | 0xFF000000u, 0xFFFFFFFFu);
}

TEST(PrinterHero, DrawnLeftToRightInArabicToo) {
    app();
    for (HeroMode mode : allModes) {
        QWidget ltr, rtl;
        ltr.setLayoutDirection(Qt::LeftToRight);
        rtl.setLayoutDirection(Qt::RightToLeft);
        auto* a = new PrinterHero(&ltr);
        auto* b = new PrinterHero(&rtl);
        for (auto* hero : {a, b}) {
            hero->setInputs({mode, accentOf(mode), true, false});
            hero->resize(196, 142);
        }
        FrameClock::pin(600'000'000.0);
        EXPECT_EQ(a->grab().toImage(), b->grab().toImage()) << modeName(mode);
        FrameClock::pin(std::nullopt);
    }
}

TEST(PrinterHero, TicksOnlyWhileShown) {
    app();
    QWidget window;
    auto* hero = new PrinterHero(&window);
    EXPECT_FALSE(hero->ticking()) << "not shown yet";
    window.show();
    EXPECT_TRUE(hero->ticking());
    window.hide();
    EXPECT_FALSE(hero->ticking());
}

TEST(PrinterHero, ScreenshotsOfTheSevenModes) {
    app();
    // Printing at g 0.8 of the 2.6-second paper cycle: the sheet partly out, the feeder page 2.5 down.
    const double t = 2.6 * 230'769'231 + 0.8;
    ASSERT_NEAR(HeroTiming::phase(t, 2.6), 0.8, 1e-6);
    const HeroLook printing = HeroLook::at({HeroMode::printing, Zavren::purple, true, true}, t);
    ASSERT_NEAR(printing.sheetOffset, -9.96, 0.01);
    ASSERT_NEAR(printing.feedOffset, 2.5, 1e-6);
    FrameClock::pin(t);
    for (const char* language : {"en", "ar"}) {
        L10n::shared().setLanguage(language);
        QWidget strip;
        strip.setAutoFillBackground(true);
        QPalette white = strip.palette();
        white.setColor(QPalette::Window, Qt::white);
        strip.setPalette(white);
        LanguageDirection::apply(strip, L10n::shared());
        auto* row = new QHBoxLayout(&strip);
        for (HeroMode mode : allModes) {
            auto* column = new QVBoxLayout();
            auto* hero = new PrinterHero(&strip);
            hero->setFixedSize(196, 142);
            const bool usb = mode != HeroMode::offline;
            hero->setInputs({mode, accentOf(mode), usb, mode == HeroMode::printing || mode == HeroMode::receiving});
            auto* label = new QLabel(QString::fromLatin1(modeName(mode)), &strip);
            label->setFont(Fonts::system(12));
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(hero);
            column->addWidget(label);
            row->addLayout(column);
        }
        strip.show();
        QApplication::processEvents();
        ASSERT_FALSE(views::screenshot(strip, QStringLiteral("hero-modes-%1").arg(language)).isEmpty());
        // The row itself mirrors in Arabic (ready at the right end); each drawing does not.
        const QWidget* first = strip.findChildren<PrinterHero*>().front();
        if (QString::fromLatin1(language) == "ar") {
            EXPECT_GT(first->x(), strip.width() / 2);
        } else {
            EXPECT_LT(first->x(), strip.width() / 2);
        }
    }
    L10n::shared().setLanguage("en");
    FrameClock::pin(std::nullopt);
}

TEST(PrinterHero, OnScreenItLooksAsItsDrawingDoes) {
    // The widget lays its still parts on from pictures drawn once; what it shows is the drawing itself,
    // in every mode, with data flowing and without, at moments across the paper cycle.
    app();
    for (HeroMode mode : allModes) {
        for (const bool flow : {false, true}) {
            for (const double at : {0.3, 0.9, 2.2}) {
                SCOPED_TRACE(std::string(modeName(mode)) + (flow ? " flowing" : "") + " at " + std::to_string(at));
                const double t = 2.6 * 230'769'231 + at;
                const HeroInputs in{mode, accentOf(mode), mode != HeroMode::offline, flow};
                PrinterHero hero;
                hero.setFixedSize(196, 142);
                hero.setGround(QColor(Qt::white));
                hero.setInputs(in);
                FrameClock::pin(t);
                const QImage shown = hero.grab().toImage().convertToFormat(QImage::Format_ARGB32);
                const QImage drawing = drawn(in, t, {196, 142});
                int worst = 0;
                for (int y = 0; y < drawing.height(); ++y)
                    for (int x = 0; x < drawing.width(); ++x) {
                        const QRgb a = shown.pixel(x, y), b = drawing.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                    }
                EXPECT_LE(worst, 3);
            }
        }
    }
    FrameClock::pin(std::nullopt);
}
