// Screenshots of the status tab in English and Arabic for people to look at: ready, printing, a
// printer in attention, a stopped job, the printer unplugged, and a long queue. Written under the
// build folder with the frame clock pinned.
#include "StatusKit.hpp"

#include "App/StatusScreen/HeroCard.hpp"
#include "App/PrinterHero/PrinterHero.hpp"
#include "App/StatusScreen/QueueViews.hpp"
#include "App/StatusScreen/StatusScreen.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// One row of the scene table: `plugged` is applied before start() and `records` after it; `mode`
// is then expected from the hero picture in both languages, and `name` goes into the screenshot's
// file name.
struct Scene {
    const char* name;
    bool plugged;
    std::function<void(StatusTest&)> records;
    HeroMode mode;
};

} // namespace

class StatusScreenshots : public StatusTest {};

TEST_F(StatusScreenshots, SixStatesInEnglishAndArabic) {
    const Scene scenes[] = {
        {"ready", true, [](StatusTest&) {}, HeroMode::ready},
        {"printing", true,
         [](StatusTest& t) {
             t.put("p", JobState::printing, 3, 10, 0);
             t.put("q", JobState::queued, 0, 2, 5);
         },
         HeroMode::printing},
        {"attention", true,
         [](StatusTest& t) {
             JobRecord r = t.put("h", JobState::held, 2, 5);
             // `r` is a local copy, so the new key counts only once the record is stored again.
             r.stateKey = "state.paper";
             t.store(r);
         },
         HeroMode::attention},
        {"stopped", true,
         [](StatusTest& t) {
             JobRecord r = t.put("f", JobState::failed, 4, 10);
             r.messageKey = "job.linklost";
             t.store(r);
         },
         HeroMode::error},
        {"offline", false, [](StatusTest&) {}, HeroMode::offline},
        {"long-queue", true,
         [](StatusTest& t) {
             t.put("j00", JobState::printing, 1, 4, 0);
             for (int i = 1; i < 12; ++i) {
                 // Two-digit ids keep text order equal to number order (j02 before j10); pages run
                 // 1, 2, 0, so jobs 3, 6 and 9 have a page count of 0.
                 JobRecord r =
                     t.put("j" + std::to_string(i / 10) + std::to_string(i % 10), JobState::queued, 0, i % 3, 60.0 * i);
                 // Counted from 0: a startAt of 2 reads "from page 3" in the queue row.
                 if (i == 3) r.startAt = 2;
                 if (i == 5) r.stateKey = "state.busy";
                 t.store(r);
             }
         },
         HeroMode::printing},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        makeViewsModel();
        printer(1, "AB12", "Desk");
        if (!scene.plugged) testPorts_->detach("AB12");
        start();
        scene.records(*this);
        ContentView& view = showWindow();
        // Both languages use the same window, so the Arabic picture also shows a live switch of
        // language and writing direction.
        for (const char* language : {"en", "ar"}) {
            L10n::shared().setLanguage(language);
            settle();
            // A null screen ends the whole test here, while a wrong mode below is only recorded
            // and the remaining scenes still run.
            ASSERT_NE(view.statusScreen(), nullptr);
            view.statusScreen()->refresh();
            settle();
            EXPECT_EQ(view.statusScreen()->card()->picture()->inputs().mode, scene.mode);
            screenshot(*window_, QStringLiteral("status-%1-%2").arg(scene.name).arg(language));
        }
        L10n::shared().setLanguage("en");
        // The window goes before the model its views were built on.
        window_.reset();
        settle();
        model_->service()->stopAll();
        model_.reset();
        settle();
        // The next scene must not find this one's records on disk.
        std::filesystem::remove_all(dir_ / "data");
        testPorts_->attach("AB12");
    }
}
