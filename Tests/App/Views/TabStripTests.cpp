// The tab strip on its own: equal widths, the colours of strip, selected tab, dividers and bottom
// line, the binding both ways, values that name no tab, and the Arabic order.
#include "ViewsKit.hpp"

#include <gtest/gtest.h>

#include "App/Chrome/TabButton.hpp"
#include "App/Chrome/TabStrip.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Puts a tab strip on screen without a model or main window, bound to a plain integer, and checks
// its geometry, pixels and clicks. A click goes from the tab through the binding into `value`, and
// `writes` counts each such call. In the other direction, a test that sets `value` itself calls
// `refresh()` to make the strip read it again. The binding captures `this`, so a `Strip` has to
// stay where it was built.
struct Strip {
    int value = 0;
    int writes = 0;
    // Declared after `value` and `writes` because members are initialised in that order: a read of
    // the binding during construction already finds 0.
    TabStrip strip{{"Status", "Printer", "Settings", "About"},
                   {[this] { return value; },
                    [this](int i) {
                        value = i;
                        ++writes;
                    }},
                   TabStrip::standardIcons()};
    explicit Strip(Qt::LayoutDirection direction = Qt::LeftToRight) {
        strip.setLayoutDirection(direction);
        // 760 divides evenly by four, giving the tabs of 190 that the pixel positions in these
        // tests count on.
        strip.setFixedWidth(760);
        strip.show();
        settle();
    }
};

} // namespace

TEST(TabStrip, EqualTabsAndTheirColours) {
    // These are plain tests without the views' fixture, so each sets up the application itself; Qt
    // allows no widget before it exists.
    app();
    Strip s;
    s.value = 1;
    s.strip.refresh();
    settle();
    ASSERT_EQ(s.strip.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.strip.tab(i)->width(), 190) << i;
        EXPECT_EQ(s.strip.tab(i)->x(), 190 * i) << i;
    }
    const QImage image = grabbed(s.strip);
    const int h = s.strip.height();
    EXPECT_GE(h, 33);
    struct Point {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    // Tab i ends at column 190 * i + 189, where its divider stands: 189, 379 and 759 for tabs 0, 1
    // and 3. The selected tab and the last one have a divider too, and the bottom line runs on
    // under the selected tab.
    const Point points[] = {
        {"strip behind tab 0", {4, 3}, 0xFFF0F0F0},
        {"selected tab 1", {194, 3}, 0xFFFFFFFF},
        {"strip behind tab 3", {760 - 6, 3}, 0xFFF0F0F0},
        {"divider of tab 0", {189, h / 2}, 0xFFDDDDDD},
        {"divider of the selected tab", {379, 3}, 0xFFDDDDDD},
        {"divider of the last tab", {759, h / 2}, 0xFFDDDDDD},
        {"bottom line", {100, h - 1}, 0xFFDADADA},
        {"bottom line over the selected tab", {200, h - 1}, 0xFFDADADA},
    };
    for (const auto& p : points) EXPECT_EQ(colourAt(image, p.at), p.colour) << p.what;
}

TEST(TabStrip, IconsAndTitlesTakeTheirStateColours) {
    app();
    Strip s;
    const QImage image = grabbed(s.strip);
    // Counts the pixels of exactly this colour in one tab, leaving out its divider column and the
    // strip's bottom line. Softened edges of strokes do not match, so the checks ask for just a
    // few pixels.
    auto inked = [&](int tab, QRgb colour) {
        int n = 0;
        for (int y = 0; y < s.strip.height() - 1; ++y)
            for (int x = tab * 190; x < tab * 190 + 189; ++x) n += colourAt(image, {x, y}) == colour;
        return n;
    };
    EXPECT_GT(inked(0, 0xFF93278F), 3) << "the selected tab's icon in the accent";
    EXPECT_GT(inked(0, 0xFF5E185B), 3) << "its title in the dark accent";
    EXPECT_GT(inked(1, 0xFF3A3A3A), 3) << "an unselected tab in the tab text grey";
    EXPECT_EQ(inked(1, 0xFF93278F), 0);
}

TEST(TabStrip, PressingWritesTheBindingAndOtherValuesHighlightNothing) {
    app();
    Strip s;
    click(s.strip.tab(2));
    EXPECT_EQ(s.value, 2);
    // No `refresh()` is called here: the click itself has to move the highlight.
    EXPECT_TRUE(s.strip.tab(2)->selected());
    EXPECT_FALSE(s.strip.tab(0)->selected());
    const QImage before = grabbed(s.strip);
    click(s.strip.tab(2));
    EXPECT_EQ(s.value, 2);
    EXPECT_EQ(s.writes, 2) << "the same tab writes the same value again";
    EXPECT_EQ(grabbed(s.strip), before) << "and nothing changes on screen";

    // The tabs are 0 to 3, so 5 names none of them; the old highlight must go without another
    // taking its place.
    s.value = 5;
    s.strip.refresh();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.strip.tab(i)->selected()) << i;
    EXPECT_EQ(colourAt(grabbed(s.strip), {194, 3}), 0xFFF0F0F0u);
}

TEST(TabStrip, FewerIconsThanTitles) {
    app();
    // Declared before the strip, whose binding refers to it, so it is destroyed after the strip.
    int value = 0;
    TabStrip strip({"A", "B", "C"}, {[&] { return value; }, [&](int i) { value = i; }}, {TabStrip::standardIcons()[0]});
    EXPECT_TRUE(strip.tab(0)->icon().has_value());
    EXPECT_FALSE(strip.tab(1)->icon().has_value());
    EXPECT_FALSE(strip.tab(2)->icon().has_value());
}

TEST(TabStrip, ArabicRunsFromTheRightWithDividersOnTheLeft) {
    app();
    Strip s(Qt::RightToLeft);
    // From the right, tab i starts at 760 - 190 * (i + 1): 570 for tab 0 and 0 for tab 3.
    EXPECT_EQ(s.strip.tab(0)->x(), 570);
    EXPECT_EQ(s.strip.tab(3)->x(), 0);
    const QImage image = grabbed(s.strip);
    EXPECT_EQ(colourAt(image, {570, s.strip.height() / 2}), 0xFFDDDDDDu) << "tab 0's divider on its left edge";
    // White, not strip grey, because `value` is still 0 and tab 0 is the selected one.
    EXPECT_EQ(colourAt(image, {759, s.strip.height() / 2}), 0xFFFFFFFFu) << "no divider on the right of the first tab";
    EXPECT_EQ(colourAt(image, {0, s.strip.height() / 2}), 0xFFDDDDDDu);
    click(s.strip.tab(3), {});
    EXPECT_EQ(s.value, 3);
}
