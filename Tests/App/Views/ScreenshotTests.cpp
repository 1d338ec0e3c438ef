// Screenshots of the window for people to look at (four tabs, a panel, the footer; English and
// Arabic), written under the build folder with the frame clock pinned, and the colours at known
// points of the whole window.
#include "ViewsKit.hpp"

#include <gtest/gtest.h>

#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/TabButton.hpp"
#include "App/Chrome/TabStrip.hpp"
#include "App/Theme/SmallButton.hpp"

using namespace orlix;
using namespace orlix::views;

class Screenshots : public ViewsTest {
protected:
    ContentView& window() {
        makeViewsModel();
        printer(1, "AB12", "Desk");
        printer(2, "CD34", "Shelf");
        testPorts_->detach("CD34");
        start();
        ContentView& view = showWindow();
        print(2, "Quarterly report");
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
            EXPECT_EQ(written.size(), QSize(760, 620) * written.devicePixelRatio());
        }
        shell_.setTab(0);
        shell_.setAutoHide(12);
        settle();
        click(view.header()->findChild<QAbstractButton*>("jobs"));
        screenshot(*window_, QStringLiteral("jobs-panel-%1").arg(language));
        click(view.header()->findChild<QAbstractButton*>("lang"));
        screenshot(*window_, QStringLiteral("language-panel-%1").arg(language));
        click(view.header(), QPoint(380, 10));
        shell_.setAutoHide(std::nullopt);
        settle();
    }
}

TEST_F(Screenshots, ColoursAtKnownPointsOfTheWindow) {
    ContentView& view = window();
    const int stripTop = 86;
    const int stripBottom = stripTop + view.tabStrip()->height();
    struct Point {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    shell_.setTab(1);
    shell_.setAutoHide(3);
    settle();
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

    L10n::shared().setLanguage("ar");
    settle();
    const QImage mirrored = grabbed(view);
    EXPECT_EQ(colourAt(mirrored, {760 - 6, stripTop + 3}), 0xFFF0F0F0u) << "tab 0 now on the right";
    EXPECT_EQ(colourAt(mirrored, {760 - 196, stripTop + 3}), 0xFFFFFFFFu) << "the selected tab 1 next to it";
    EXPECT_EQ(colourAt(mirrored, {570, stripTop + 12}), 0xFFDDDDDDu) << "tab 0's divider on its left edge";
}
