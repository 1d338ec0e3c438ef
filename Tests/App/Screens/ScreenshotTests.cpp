// Pictures of the settings and about tabs in the window, in English and Arabic, written under the
// build for CI and for looking at: the queue card in amber, a refused margin, the about tab with the
// log viewer open and a green note, and a red note. Each also checks a colour at a known point.
#include "ScreensKit.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include "App/Screens/AboutScreen.hpp"
#include "App/Screens/LogViewer.hpp"
#include "App/Screens/SettingsScreen.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix::views {
namespace {

class ScreensPictures : public ScreensTest {
protected:
    ContentView& windowOn(Tab tab, const char* language) {
        L10n::shared().setLanguage(language);
        ContentView& view = content_ ? *content_ : showWindow();
        shell_.setTab(tab);
        settle();
        return view;
    }
    test::UrlCatcher files_;
};

TEST_F(ScreensPictures, SettingsInEnglishAndArabic) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        makeViewsModel();
        model_->book()->put(1, "Zavren Orlix", "AB12");
        model_->book()->put(2, "Zavren Orlix (2)", "");
        setQueues({"Zavren_Orlix"});
        cups_->dropCache();
        ContentView& view = windowOn(Tab::settings, language);
        auto* s = qobject_cast<SettingsScreen*>(view.screen());
        ASSERT_NE(s, nullptr);
        s->marginField()->setText("25");
        click(s->saveButton());
        screenshot(*window_, QString("settings-%1").arg(language));
        // Scrolled down to the print card's buttons and the note (Arabic's lines are taller).
        s->findChild<QScrollArea*>()->ensureWidgetVisible(s->noteLine());
        settle();
        screenshot(*window_, QString("settings-bottom-%1").arg(language));
        // The refused margin's note is red, and the primary Save button is the accent.
        const QImage picture = grabbed(view);
        const QPoint save = s->saveButton()->mapTo(&view, QPoint(4, s->saveButton()->height() / 2));
        EXPECT_EQ(colourAt(picture, save), Zavren::purple.rgba())
            << std::hex << colourAt(picture, save) << " at " << save.x() << "," << save.y();
        EXPECT_EQ(s->noteLine()->palette().color(QPalette::WindowText), Zavren::bad);
        // Arabic mirrors the rows: the install button is on the right of the remove button.
        const int installX = s->installButton()->mapTo(&view, QPoint()).x();
        const int removeX = s->removeButton()->mapTo(&view, QPoint()).x();
        EXPECT_EQ(installX > removeX, std::string(language) == "ar");
        window_.reset();
        content_ = nullptr;
        model_.reset();
    }
}

TEST_F(ScreensPictures, AboutWithTheViewerOpenAndEachNoteColour) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        makeViewsModel();
        Log::info("about: a line to show in the viewer");
        ContentView& view = windowOn(Tab::about, language);
        auto* s = qobject_cast<AboutScreen*>(view.screen());
        ASSERT_NE(s, nullptr);
        nameDesktop("Desktop", true);
        click(s->saveButton());
        ASSERT_TRUE(runUntil([&] { return !SaveLog::Saving::shared().running(); })); // written off the main thread
        ASSERT_TRUE(s->note() && s->note()->saved) << s->note()->text.toStdString();
        click(s->viewerButton());
        screenshot(*window_, QString("about-log-saved-%1").arg(language));
        s->scrollArea()->ensureWidgetVisible(s->logViewer());
        settle();
        screenshot(*window_, QString("about-log-saved-bottom-%1").arg(language));
        const QImage picture = grabbed(view);
        const QPoint tinted = s->logViewer()->mapTo(&view, QPoint(3, s->logViewer()->height() / 2));
        EXPECT_EQ(colourAt(picture, tinted), Zavren::tint.rgba())
            << std::hex << colourAt(picture, tinted) << " at " << tinted.x() << "," << tinted.y();

        nameDesktop("Gone", false);
        click(s->saveButton());
        ASSERT_TRUE(runUntil([&] { return !SaveLog::Saving::shared().running(); }));
        ASSERT_TRUE(s->note() && !s->note()->saved);
        click(s->viewerButton());
        screenshot(*window_, QString("about-log-failed-%1").arg(language));
        EXPECT_EQ(s->noteLine()->palette().color(QPalette::WindowText), Zavren::bad);
        window_.reset();
        content_ = nullptr;
        model_.reset();
    }
}

} // namespace
} // namespace orlix::views
