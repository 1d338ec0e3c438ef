// What the window draws while nothing prints: the header's sheen redraws only the strip it crosses
// (the logo, the title and the buttons beside it are not drawn again), and the printer illustration is
// drawn again only when a frame would look different, over a card that is then not drawn with it.
// The frames come from the widgets' own display-frame timers; the clock they read is pinned, so what
// a frame shows is known.
#include "ViewsKit.hpp"

#include <gtest/gtest.h>

#include <QEvent>
#include <map>

#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/HeaderButton.hpp"
#include "App/Chrome/LanguageButton.hpp"
#include "App/Chrome/Logo.hpp"
#include "App/PrinterHero/PrinterHero.hpp"
#include "App/StatusScreen/HeroCard.hpp"
#include "App/StatusScreen/StatusScreen.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// Counts the paint events of the widgets it watches.
class Paints : public QObject {
public:
    void watch(QWidget* w) {
        w->installEventFilter(this);
        counts_[w] = 0;
    }
    int of(QWidget* w) const { return counts_.at(w); }
    void reset() {
        for (auto& [w, n] : counts_) n = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(watched)];
        return false;
    }

private:
    std::map<QWidget*, int> counts_;
};

// Lets the display-frame timers run for a while (a dozen frames and more).
void frames() {
    runUntil([] { return false; }, std::chrono::milliseconds(300));
}

} // namespace

class IdleDrawing : public ViewsTest {};

TEST_F(IdleDrawing, TheSheenRedrawsOnlyTheStripItCrosses) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    ContentView& view = showWindow();
    HeaderBand* header = view.header();
    // The sheen at mid band (phase 0.52: from x 370 to 446), between the title and the buttons.
    FrameClock::pin(9.0 * 66'666'667 + 9 * 0.52);
    frames();
    Paints paints;
    QWidget* beside[] = {header->logo(), header->title(), header->jobsButton(), header->bellButton(),
                         header->langButton()};
    for (QWidget* w : beside) paints.watch(w);
    paints.watch(header);
    frames();
    for (QWidget* w : beside) EXPECT_EQ(paints.of(w), 0) << w->metaObject()->className() << " drawn again";
    // Moving, it is drawn where it goes.
    FrameClock::pin(9.0 * 66'666'667 + 9 * 0.56);
    frames();
    EXPECT_GT(paints.of(header), 0);
    for (QWidget* w : beside) EXPECT_EQ(paints.of(w), 0) << w->metaObject()->className() << " drawn again";
}

TEST_F(IdleDrawing, ThePictureIsDrawnOnlyWhenItChangesAndAloneWhenItDoes) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    start();
    ContentView& view = showWindow();
    HeroCard* card = view.statusScreen()->card();
    PrinterHero* picture = card->picture();
    // Ready: the glow swells over 5.2 seconds. A still clock shows one picture, drawn once.
    const double t0 = 5.2 * 115'384'616;
    FrameClock::pin(t0);
    frames();
    Paints paints;
    paints.watch(picture);
    paints.watch(card);
    paints.watch(view.statusScreen());
    frames();
    EXPECT_EQ(paints.of(picture), 0) << "frames that look like the one shown are not drawn";
    // A quarter period on, the glow is stronger: the picture is drawn, over a card left as it is.
    FrameClock::pin(t0 + 1.3);
    frames();
    EXPECT_GT(paints.of(picture), 0);
    EXPECT_EQ(paints.of(card), 0) << "the card behind the picture is drawn again with it";
    EXPECT_EQ(paints.of(view.statusScreen()), 0);
}
