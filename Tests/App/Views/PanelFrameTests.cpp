// The floating panel's frame and the small widgets inside it: the minutes text of a resolved
// notice, the frame's height under and over its maximum, clicks that stay inside a panel, the heading
// in capitals by the language's rules, the link button's padded click area and the chip's colours and
// leading gap.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "App/Overlays/After.hpp"
#include "App/Overlays/Chip.hpp"
#include "App/Overlays/LinkButton.hpp"
#include "App/Overlays/PanelShell.hpp"
#include "App/Overlays/PanelTitle.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// A block that needs exactly `height` points at any width.
QWidget* block(int height) {
    auto* w = new QWidget;
    // A fixed height sets minimum and maximum alike, so no layout can stretch or squash the block
    // and the height a test reads back comes from the panel's own sums.
    w->setFixedHeight(height);
    w->setMinimumWidth(10);
    return w;
}

// Counts the presses that reach it (the backdrop behind a panel).
class Backdrop : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The QApplication has to exist before the first widget, hence the suite-wide setup. The language
// lives in one shared object, so it is put back to English after a test, also when an assertion
// ended that test early.
class PanelFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app(); }
    void TearDown() override { L10n::shared().setLanguage("en"); }
};

} // namespace

TEST_F(PanelFrame, AfterGivesMinutesAndHoursAndNothingForNonFiniteNumbers) {
    L10n::shared().setLanguage("en");
    struct Case {
        double seconds;
        const char* text; // null: nothing
    };
    // Seconds are rounded to the nearest minute, and a result below one minute gives nothing: 29 s
    // gives none, 30 s gives 1. 3569 s is 59.48 minutes and stays 59, while 3570 s is 59.5,
    // becomes 60 and moves over to hours. The huge value shows the cap: 35791394 * 60 + 7 is
    // 2147483647, the largest 32-bit int.
    const Case cases[] = {
        {29, nullptr},
        {30, "1 min"},
        {0, nullptr},
        {-600, nullptr},
        {3569, "59 min"},
        {3570, "1 h 0 min"},
        {7530, "2 h 6 min"},
        {std::nan(""), nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
        {-std::numeric_limits<double>::infinity(), nullptr},
        {1e300, "35791394 h 7 min"},
    };
    for (const auto& c : cases) {
        const auto text = after(c.seconds);
        // A null text stands for an empty optional, which is not the same as an optional holding
        // an empty string.
        if (!c.text) {
            EXPECT_FALSE(text.has_value()) << c.seconds;
        } else {
            // This must stop the test on failure, because the next line dereferences the optional.
            ASSERT_TRUE(text.has_value()) << c.seconds;
            EXPECT_EQ(text->toStdString(), c.text) << c.seconds;
        }
    }
}

TEST_F(PanelFrame, AfterFollowsTheLanguage) {
    L10n::shared().setLanguage("vi");
    const auto text = after(7530);
    ASSERT_TRUE(text.has_value());
    // 7530 s is 125.5 minutes, rounded to 126, so the catalogue entry is filled with 2 and 6.
    EXPECT_EQ(*text, L10n::t("dur.hmin", {"2", "6"}));
    // Without this check a catalogue that fell back to English would pass, since both sides of the
    // comparison above would be the same English text.
    EXPECT_NE(*text, QStringLiteral("2 h 6 min"));
}

TEST_F(PanelFrame, PanelShellGrowsWithItsContentUpToItsMaximum) {
    struct Case {
        const char* what;
        int content;
        bool scrolling;
        int contentArea;
    };
    // The content height is tried below, at and above the maximum of 440, once as a plain widget
    // and twice inside a scroll area of its own, because the shell takes both kinds and has to
    // size them alike.
    const Case cases[] = {
        {"120 under 440", 120, false, 120},          {"440 exactly", 440, false, 440},
        {"900 over 440", 900, false, 440},           {"a scrolling list of 120", 120, true, 120},
        {"a scrolling list of 900", 900, true, 440},
    };
    for (const auto& c : cases) {
        auto* shell = new PanelShell;
        auto* head = block(30);
        shell->setHead(head);
        QWidget* body = block(c.content);
        QScrollArea* scroll = nullptr;
        if (c.scrolling) {
            scroll = new QScrollArea;
            // With no frame the viewport fills the whole scroll area, so a list of 120 fits an
            // area of 120 without a scroll bar range.
            scroll->setFrameShape(QFrame::NoFrame);
            // Lets the body follow the viewport's width; otherwise it would keep a width of its
            // own.
            scroll->setWidgetResizable(true);
            scroll->setWidget(body);
            shell->setContent(scroll);
        } else {
            shell->setContent(body);
        }
        // The first number is the width of the whole panel, the second the maximum height of the
        // content alone, without head and margins.
        shell->fit(400, 440);
        // The host's layout becomes the owner of the shell, so shell, head and body are deleted
        // with the host at the end of each round. The tallest panel, 482 high, fits in the 700
        // with its margins.
        OnWhite<PanelShell> shown(shell, {600, 700});
        EXPECT_EQ(shell->width(), 400) << c.what;
        // Head, content area and a margin of 6 above and below: 900 points of content give 30 +
        // 440 + 12 = 482, and 120 give 162.
        EXPECT_EQ(shell->height(), 30 + c.contentArea + 2 * 6) << c.what;
        // The area starts under the top margin and the head, 6 + 30 = 36, and is 400 - 2 * 6 = 388
        // wide.
        EXPECT_EQ(shell->area()->geometry(), QRect(6, 36, 388, c.contentArea)) << c.what;
        EXPECT_EQ(shell->content()->width(), 388) << c.what;
        if (scroll) {
            // The list scrolls only when it is taller than the area.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.content > 440) << c.what;
        }
    }
}

TEST_F(PanelFrame, PanelShellLooksAndKeepsClicksToItself) {
    Backdrop backdrop;
    backdrop.resize(600, 400);
    auto* shell = new PanelShell(&backdrop);
    shell->setHead(block(24));
    auto* label = new QLabel("content");
    shell->setContent(label);
    shell->fit(300, 200);
    shell->move(100, 100);
    backdrop.show();
    settle();
    // The points lie near the corner, on the top edge, in the head, near the bottom edge and at
    // the label's centre. Qt passes a mouse press that a widget ignores on to its parent, so a
    // shell that let one through would raise the backdrop's count.
    const QPoint clicks[] = {{2, 2}, {150, 3}, {150, 12}, {3, shell->height() - 3}, label->geometry().center()};
    for (const QPoint at : clicks) {
        QTest::mouseClick(shell, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    EXPECT_EQ(backdrop.presses, 0);
    // The counter check: a press beside the panel, which starts at (100, 100), does arrive, so the
    // zero above is not just a backdrop that hears nothing.
    QTest::mouseClick(&backdrop, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(backdrop.presses, 1);

    // White inside, the card line at the edge, and a shadow below the panel on the backdrop's white.
    QWidget host;
    // The host must paint its own white, as the shadow is judged by how far it darkens that white.
    host.setAutoFillBackground(true);
    QPalette p = host.palette();
    p.setColor(QPalette::Window, Qt::white);
    host.setPalette(p);
    host.resize(400, 300);
    auto* framed = new PanelShell(&host);
    framed->setContent(block(100));
    framed->fit(300, 400);
    framed->move(40, 40);
    host.show();
    settle();
    const QImage image = grabbed(host);
    EXPECT_EQ(colourAt(image, {40 + 150, 40 + 50}), 0xFFFFFFFFu);
    const QRgb edge = colourAt(image, {40 + 150, 40});
    // The line's colour is laid over white before comparing, and each channel may differ by 40
    // instead of the usual 3.
    EXPECT_TRUE(nearColour(edge, overWhite(Zavren::cardLine), 40)) << hexOf(edge);
    const QRgb below = colourAt(image, {40 + 150, 40 + framed->height() + 2});
    // Two pixels under the bottom edge, unshadowed white would have a green of 255.
    EXPECT_LT(qGreen(below), 250) << "shadow " << hexOf(below);
    // Less green than red means the shadow is tinted; a neutral grey would have both equal.
    EXPECT_LT(qGreen(below), qRed(below)) << "a purple shadow " << hexOf(below);
    const QRgb above = colourAt(image, {40 + 150, 40 - 6});
    EXPECT_GT(qGreen(above), qGreen(below)) << "the shadow falls downwards";
}

TEST_F(PanelFrame, PanelTitleCapitalsByTheLanguage) {
    struct Case {
        const char* language;
        QString text;
        QString shown;
    };
    // Vietnamese needs its accented letters and đ raised too. Arabic and Hindi have no capitals,
    // so their text has to come through unchanged.
    const Case cases[] = {
        {"en", QStringLiteral("Notifications"), QStringLiteral("NOTIFICATIONS")},
        {"vi", QStringLiteral("Tiếng Việt đây"), QStringLiteral("TIẾNG VIỆT ĐÂY")},
        {"ar", QStringLiteral("الإشعارات"), QStringLiteral("الإشعارات")},
        {"hi", QStringLiteral("सूचनाएँ"), QStringLiteral("सूचनाएँ")},
    };
    for (const auto& c : cases) {
        L10n::shared().setLanguage(c.language);
        PanelTitle title(c.text);
        EXPECT_EQ(title.shown(), c.shown) << c.language;
    }
    L10n::shared().setLanguage("en");
    PanelTitle bell(L10n::t("bell.title"));
    EXPECT_EQ(bell.shown(), QStringLiteral("NOTIFICATIONS"));
    OnWhite<PanelTitle> shown(new PanelTitle(L10n::t("bell.title")));
    const QImage image = shown.picture();
    bool grey = false;
    // One pixel of the exact colour is enough and ends both loops. The alpha bits are forced on
    // because rgb() of a colour is always opaque.
    for (int x = 0; x < image.width() && !grey; ++x)
        for (int y = 0; y < image.height() && !grey; ++y)
            grey = (image.pixel(x, y) | 0xFF000000u) == Zavren::factLabel.rgb();
    EXPECT_TRUE(grey) << "the fact-label grey";
}

TEST_F(PanelFrame, LinkButtonAnswersOnItsPadding) {
    int runs = 0;
    OnWhite<LinkButton> shown(new LinkButton(QStringLiteral("Mark all as read"), [&runs] { ++runs; }));
    LinkButton& b = *shown.widget;
    const QSize size = b.size();
    // The other checks rely on the button having its natural size, padding included, and not being
    // stretched by the layout.
    EXPECT_EQ(size, b.sizeHint());
    // Two opposite corners, one pixel inside, and the centre: a button that answered on its text
    // alone would miss the corner clicks and end with fewer than three runs.
    for (const QPoint at : {QPoint(1, 1), QPoint(size.width() - 2, size.height() - 2), b.rect().center()}) {
        QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, at);
    }
    EXPECT_EQ(runs, 3);
    const QImage image = shown.picture();
    bool accent = false;
    for (int x = 0; x < image.width() && !accent; ++x)
        for (int y = 0; y < image.height() && !accent; ++y)
            accent = nearColour(image.pixel(x, y), Zavren::purple.rgb(), 8);
    EXPECT_TRUE(accent) << "accent text";
}

TEST_F(PanelFrame, ChipColoursAndItsLeadingGap) {
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        OnWhite<Chip> shown(new Chip(QStringLiteral("Resolved"), Zavren::good), {500, 300}, direction);
        Chip& chip = *shown.widget;
        const QImage image = shown.picture();
        const QRectF box = chip.box();
        // The gap belongs to the chip's own width, so the painted box is narrower by exactly that
        // amount in both directions.
        EXPECT_EQ(box.width(), chip.width() - Chip::gap);
        // The gap is on the leading side: left in a left-to-right row, right in Arabic.
        const int gapX = direction == Qt::LeftToRight ? 3 : chip.width() - 4;
        // The host's white has to show through here; a chip that kept its gap on the left in a
        // right-to-left row would show its box at this spot.
        EXPECT_EQ(colourAt(image, {gapX, chip.height() / 2}), 0xFFFFFFFFu);
        // Fill: the green at 31/255 over white, read just inside the box past its rounded end.
        const int fillX =
            direction == Qt::LeftToRight ? static_cast<int>(box.left()) + 5 : static_cast<int>(box.right()) - 6;
        const QRgb fill = colourAt(image, {fillX, chip.height() / 2});
        // The fill is translucent, so the expected value is the blend with the white host,
        // compared with the default tolerance of 3 per channel.
        EXPECT_TRUE(nearColour(fill, overWhite(withOpacity(Zavren::good, 31.0 / 255.0)))) << hexOf(fill);
        // Outline: half-strength green along the top edge.
        const QRgb outline = colourAt(image, {static_cast<int>(box.center().x()), 0});
        EXPECT_TRUE(nearColour(outline, overWhite(withOpacity(Zavren::good, 0.4)), 30)) << hexOf(outline);
        // Text in the full green somewhere inside.
        bool text = false;
        // The search stays within the box and stops at the first match; anti-aliased glyph edges
        // blend with the fill, so a difference of 10 per channel is allowed.
        for (int x = static_cast<int>(box.left()); x < box.right() && !text; ++x)
            for (int y = 0; y < chip.height() && !text; ++y)
                text = nearColour(image.pixel(x, y), Zavren::good.rgb(), 10);
        EXPECT_TRUE(text);
    }
}
