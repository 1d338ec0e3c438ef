// The palette and the small controls: colours from 0xAARRGGBB, the controls' sizes, their enabled and
// disabled looks read from their pixels, and which clicks run an action.
#include "PanelKit.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "App/Theme/Card.hpp"
#include "App/Theme/CheckBox.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Pill.hpp"
#include "App/Theme/RadioRow.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/ZavrenButton.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Colours read from pixels may differ by a unit of rounding.
bool near(QRgb a, QRgb b, int tolerance = 2) { return nearColour(a, b, tolerance); }

// A control on a white host of 400 by 200, 10 points in, laid out and shown.
template <class W>
struct Hosted : OnWhite<W> {
    // The base and control hold the same widget; control keeps its exact type, so a test can call
    // what only W has, such as LineText's or CheckBox's own methods, without a cast.
    explicit Hosted(W* made) : OnWhite<W>(made, {400, 200}, Qt::LeftToRight, 10), control(made) {}
    W* control;
};

} // namespace

// The table has twenty entries, and cardLine is the only translucent one. The checks on hexColor
// come first because that colour goes through the same split: its top byte 0x48 is 4 × 16 + 8 = 72
// as alpha.
TEST(Palette, TwentyColoursAndHexValues) {
    EXPECT_EQ(hexColor(0x4893278F).rgba(), 0x4893278Fu);
    EXPECT_EQ(hexColor(0x4893278F).alpha(), 72);
    EXPECT_EQ(hexColor(0x0012ABCD).alpha(), 0) << "a top byte of 0 is fully transparent";
    const std::pair<QColor, QRgb> palette[] = {
        {Zavren::purple, 0xFF93278F},    {Zavren::deep, 0xFF5E185B},      {Zavren::wash, 0xFFF5EAF5},
        {Zavren::tint, 0xFFF7F2F7},      {Zavren::ink, 0xFF1A1A1A},       {Zavren::ink2, 0xFF1F1F1F},
        {Zavren::muted, 0xFF6B6B6B},     {Zavren::mutedRow, 0xFF777777},  {Zavren::line, 0xFFE6E0E8},
        {Zavren::tab, 0xFFF0F0F0},       {Zavren::tabText, 0xFF3A3A3A},   {Zavren::good, 0xFF2E9E44},
        {Zavren::info, 0xFF2B6CB0},      {Zavren::busy, 0xFFE88A1A},      {Zavren::bad, 0xFFC0392B},
        {Zavren::gray, 0xFF8E8E93},      {Zavren::amberText, 0xFF9A5B06}, {Zavren::cardLine, 0x4893278F},
        {Zavren::factLabel, 0xFF8A808C}, {Zavren::factValue, 0xFF2A2A2A},
    };
    for (const auto& [colour, value] : palette) EXPECT_EQ(colour.rgba(), value) << hexOf(value);
    // One step of an 8-bit alpha is 1/255, about 0.0039, so a tolerance of 0.001 accepts 31/255
    // but neither 30/255 nor 32/255.
    EXPECT_NEAR(withOpacity(Zavren::busy, 31.0 / 255.0).alphaF(), 31.0 / 255.0, 1e-3);
}

TEST(Controls, ZavrenButtonSizes) {
    app();
    struct Case {
        QString text;
        double minWidth;
        // Tells which of the two rules decides the width: true when the padded text is wider than
        // minWidth, false when minWidth wins. "OK" takes its padded width with a minimum of 0 and
        // exactly 160 with a minimum of 160.
        bool widerThanMin;
    };
    const Case cases[] = {{"OK", 0, true}, {"OK", 160, false}, {"Install the printer queue now please", 160, true}};
    for (const auto& c : cases) {
        Hosted<ZavrenButton> b(new ZavrenButton(c.text, {.minWidth = c.minWidth}, {}));
        // Measured with the control's own font, so the expected width holds whichever font the
        // machine supplies.
        const QFontMetricsF metrics(b.control->font());
        // The advance is rounded up before the 36 is added: a text of 20.3 points gives 21 + 36 =
        // 57. The outer rounding leaves that whole number as it is.
        const int padded = static_cast<int>(std::ceil(std::ceil(metrics.horizontalAdvance(c.text)) + 36));
        EXPECT_EQ(b.control->height(), 38) << c.text.toStdString();
        if (c.widerThanMin) EXPECT_EQ(b.control->width(), padded) << c.text.toStdString();
        else EXPECT_EQ(b.control->width(), 160) << c.text.toStdString();
    }
}

// Each case draws the button first and clicks it afterwards, so the pixels show it at rest. The
// two disabled rows expect the same grey fill and outline whatever primary says.
TEST(Controls, ButtonLooksByStateAndDisabledIgnoresClicks) {
    app();
    struct Case {
        bool primary;
        bool enabled;
        QRgb fill;
        QRgb outline;
    };
    const Case cases[] = {
        {true, true, 0xFF93278F, 0xFF5E185B},
        {false, true, 0xFFFFFFFF, 0xFF93278F},
        {true, false, 0xFFEAEAEA, 0xFFC0C0C0},
        {false, false, 0xFFEAEAEA, 0xFFC0C0C0},
    };
    for (const auto& c : cases) {
        // Declared before the button because the action holds a reference to it; locals are
        // destroyed in reverse order, so the counter outlives the button.
        int runs = 0;
        Hosted<ZavrenButton> b(
            new ZavrenButton("Go", {.primary = c.primary, .enabled = c.enabled, .minWidth = 120}, [&] { ++runs; }));
        const QImage image = b.picture();
        // Fill away from the text, outline on the middle of the left edge.
        EXPECT_TRUE(near(colourAt(image, {8, 19}), c.fill)) << hexOf(colourAt(image, {8, 19}));
        // The outline is a thin edge that can blend with what lies next to it, hence a tolerance
        // of 40 where the flat fill gets by with the default 2.
        EXPECT_TRUE(near(colourAt(image, {0, 19}), c.outline, 40)) << hexOf(colourAt(image, {0, 19}));
        QTest::mouseClick(b.control, Qt::LeftButton, Qt::NoModifier, b.control->rect().center());
        EXPECT_EQ(runs, c.enabled ? 1 : 0);
    }
    // A disabled primary button looks exactly like a disabled secondary one.
    Hosted<ZavrenButton> a(new ZavrenButton("Same", {.enabled = false, .minWidth = 100}, {}));
    Hosted<ZavrenButton> s(new ZavrenButton("Same", {.primary = false, .enabled = false, .minWidth = 100}, {}));
    // Compares every pixel, so both buttons need the same text and minimum width; primary is then
    // the only thing that could make them differ.
    EXPECT_EQ(a.picture(), s.picture());
}

TEST(Controls, SmallButtonIsThirtyHighAndCutsLongTexts) {
    app();
    // Shared by the enabled and the disabled button: the first click brings it to 1, and the
    // second must leave it there.
    int runs = 0;
    Hosted<SmallButton> b(new SmallButton("Cancel", true, [&] { ++runs; }));
    EXPECT_EQ(b.control->height(), 30);
    // The host is 400 wide, so this also shows that the button keeps its hinted width instead of
    // filling the room.
    EXPECT_EQ(b.control->width(), b.control->sizeHint().width());
    click(b.control);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(near(colourAt(b.picture(), {0, 15}), 0xFF93278F, 40));

    Hosted<SmallButton> off(new SmallButton("Cancel", false, [&] { ++runs; }));
    QTest::mouseClick(off.control, Qt::LeftButton);
    EXPECT_EQ(runs, 1) << "a disabled small button ignores clicks";
    // Read 6 points in from the left, past the outline, where the disabled fill is expected.
    EXPECT_TRUE(near(colourAt(off.picture(), {6, 15}), 0xFFEAEAEA));

    // Squeezed into 80 points, a long text keeps the height and is cut with an ellipsis.
    QWidget narrow;
    auto* row = new QHBoxLayout(&narrow);
    // Without margins the button is offered the full 80 points.
    row->setContentsMargins(0, 0, 0, 0);
    auto* longOne = new SmallButton("Remove every printer of this computer", true, {});
    row->addWidget(longOne);
    // A fixed width is needed: a layout can otherwise hold its window at the layout's own minimum
    // size, and the button would not be squeezed.
    narrow.setFixedWidth(80);
    narrow.show();
    settle();
    EXPECT_EQ(longOne->height(), 30);
    EXPECT_LE(longOne->width(), 80);
}

TEST(Controls, PillColours) {
    app();
    Hosted<Pill> p(new Pill("Paper", Zavren::busy));
    const QImage image = p.picture();
    // The fill: amber at 31/255 over white.
    const auto over = [](int c) { return static_cast<int>(std::lround(c * 31.0 / 255.0 + 255 * (1 - 31.0 / 255.0))); };
    // The opaque result of the blend. Since 255 × (1 − 31/255) is 224, red is 232 × 31/255 + 224 =
    // 252.2, so 252; green comes to 241 and blue to 227.
    const QRgb expected = qRgb(over(0xE8), over(0x8A), over(0x1A));
    EXPECT_TRUE(near(colourAt(image, {4, image.height() / 2}), expected, 3))
        << hexOf(colourAt(image, {4, image.height() / 2}));
    // Font height plus 6, rounded up to whole points: a font 14.2 high gives 21.
    EXPECT_EQ(p.control->sizeHint().height(),
              static_cast<int>(std::ceil(QFontMetricsF(p.control->font()).height() + 6)));
}

TEST(Controls, LineTextTooltipFollowsItsLookAndItsWidth) {
    app();
    using Tip = LineText::Tip;
    // Every tip mode at a width that holds the text and at one that doesn't. Being cut depends on
    // the width alone; the tooltip depends on both.
    struct Row {
        Tip tip;
        int width;
        bool cut, tipShown;
    };
    const QString text = QStringLiteral("A line of text much wider than forty points");
    const Row rows[] = {
        {Tip::whenCut, 1000, false, false}, {Tip::whenCut, 40, true, true},   {Tip::always, 1000, false, true},
        {Tip::always, 40, true, true},      {Tip::never, 1000, false, false}, {Tip::never, 40, true, false},
    };
    for (const auto& row : rows) {
        QWidget host;
        host.resize(1100, 40);
        auto* line = new LineText(Fonts::system(12), Zavren::ink, {.tip = row.tip}, &host);
        // Wide enough for the whole text, so nothing is cut when the text is set. In the rows of
        // 40 only the later change of width can cause the cut.
        line->setGeometry(0, 0, 1000, 20);
        host.show();
        settle();
        line->setText(text);
        // The width changes after the text: the tooltip follows it.
        line->setGeometry(0, 0, row.width, 20);
        settle();
        EXPECT_EQ(line->isCut(), row.cut) << row.width;
        // With no tooltip due, the string must be empty. When there is one it holds the full text,
        // not the shortened one on screen.
        EXPECT_EQ(line->toolTip(), row.tipShown ? text : QString()) << static_cast<int>(row.tip) << " " << row.width;
        EXPECT_EQ(line->shownText().endsWith(QChar(0x2026)), row.cut);
        // The accessible name stays whole even when the visible line ends in an ellipsis.
        EXPECT_EQ(line->accessibleName(), text);
    }
}

TEST(Controls, CheckBoxShowsAMarkOnlyWhenOn) {
    app();
    Hosted<CheckBox> off(new CheckBox(false));
    Hosted<CheckBox> on(new CheckBox(true));
    EXPECT_EQ(off.control->size(), QSize(18, 18));
    const QImage offImage = off.picture();
    const QImage onImage = on.picture();
    EXPECT_TRUE(near(colourAt(offImage, {9, 9}), 0xFFFFFFFF)) << "no mark at all when off";
    EXPECT_TRUE(near(colourAt(onImage, {3, 3}), 0xFF93278F, 4)) << hexOf(colourAt(onImage, {3, 3}));
    // Counts near-white pixels in the 10 by 10 square from 4 to 13, each match adding 1. A count
    // is used because smoothing decides which exact pixels of the thin mark come out white.
    int white = 0;
    for (int y = 4; y < 14; ++y)
        for (int x = 4; x < 14; ++x) white += near(colourAt(onImage, {x, y}), 0xFFFFFFFF, 30);
    EXPECT_GT(white, 5) << "the white check mark on purple";
}

TEST(Controls, RadioRowAnswersOnTheGapAndKeepsItsRingCentred) {
    app();
    int runs = 0;
    auto* row = new RadioRow("A choice whose text is long enough to wrap onto a second line in a narrow row", true,
                             [&] { ++runs; });
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->addWidget(row);
    // Narrow enough to force the wrap, which makes the row taller than its ring; only then does
    // the check of the dot at mid-height mean something.
    host.setFixedWidth(220);
    host.show();
    settle();
    EXPECT_GT(row->height(), 18 + 8 + 20) << "the text wraps";
    // The gap between ring and text: 18 to 26 points from the leading edge.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(22, row->height() / 2));
    // The click was at x 22, the middle of the gap from 18 to 26, so it hit neither ring nor text
    // and still ran the action once.
    EXPECT_EQ(runs, 1);
    // The row was built as on, so one that toggled itself at a click would now be off.
    EXPECT_TRUE(row->on()) << "the row keeps no state of its own";
    const QImage image = row->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The ring is 18 wide, so its centre is at x 9; half the row's height, not the first line of
    // text, gives its y.
    EXPECT_TRUE(near(colourAt(image, {9, row->height() / 2}), 0xFF93278F, 40)) << "the dot at mid-height";
}

TEST(Controls, CardStacksItsChildrenWithoutGaps) {
    app();
    auto* card = new Card();
    QLabel* a = TextStyles::h1("First");
    QLabel* b = TextStyles::body("Second");
    QLabel* c = TextStyles::muted("Third");
    card->add(a);
    card->add(b);
    card->add(c);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    // Without margins the card starts at the host's top and takes its full 300 points of width,
    // which the width check relies on.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);
    // Takes up the height left in the 300-point host; without it the card would be stretched and
    // its height would no longer follow from its children.
    column->addStretch(1);
    host.resize(300, 300);
    host.show();
    settle();
    // Each label starts where the one before ends, so the three checks together prove both the
    // order of adding and the absence of gaps.
    EXPECT_EQ(a->y(), 12);
    EXPECT_EQ(b->y(), a->y() + a->height());
    EXPECT_EQ(c->y(), b->y() + b->height());
    for (QLabel* l : {a, b, c}) EXPECT_EQ(l->x(), 16);
    EXPECT_EQ(card->width(), 300);
    // The first child starts at 12, so 12 + 10 = 22 points remain below the last one.
    EXPECT_EQ(card->height(), 12 + a->height() + b->height() + c->height() + 12 + 10);
    // Taken from the palettes, not from pixels, since smoothed letters blend the text colour with
    // the background. The three values are those of deep, ink and muted.
    EXPECT_EQ(a->palette().color(QPalette::WindowText).rgba(), 0xFF5E185Bu);
    EXPECT_EQ(b->palette().color(QPalette::WindowText).rgba(), 0xFF1A1A1Au);
    EXPECT_EQ(c->palette().color(QPalette::WindowText).rgba(), 0xFF6B6B6Bu);
}
