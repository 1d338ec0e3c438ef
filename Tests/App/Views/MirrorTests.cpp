// Right to left reads as well as left to right. Laid out right to left, every panel and screen is the
// same window mirrored: each widget's rectangle x becomes width − x − w (same texts, within a pixel).
// And a painted line of text lays itself out in its own direction: the "…" of a cut or a written
// ellipsis stands at the end the text ends at, and a heading's number at the side it starts at,
// whatever the window's direction; a cut one shows its whole text as a tooltip.
#include "Tests/App/PrinterScreen/PrinterTabKit.hpp"
#include "PanelKit.hpp"
#include "WindowWalk.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "App/Overlays/LinkButton.hpp"
#include "App/Overlays/PanelTitle.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "App/Overlays/Overlay.hpp"
#include "App/PrinterScreen/RenameSheet.hpp"
#include "App/PrinterScreen/ReplaceList.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Pill.hpp"
#include "App/Theme/SmallButton.hpp"

using namespace orlix;
using namespace orlix::views;

class Mirrored : public PrinterTab {
protected:
    // Two printers, one printing a job, a job waiting and one that failed; a new printer plugged in.
    void window() {
        makeViewsModel();
        printer(1, "AB12", "Desk printer by the window");
        printer(2, "CD34", "Shelf");
        testPorts_->attach("EF56");
        queues({1, 2});
        start();
        JobRecord live;
        live.id = "20300101000000000-aaaaaa";
        live.name = "Quarterly report with a long title";
        live.state = JobState::printing;
        live.pages = 10;
        live.pagesPrinted = 3;
        live.printer = 1;
        live.created = Date{clock_->now().secondsSince1970};
        model_->service()->jobs->update(live);
        JobRecord waiting = live;
        waiting.id = "20300101000000001-bbbbbb";
        waiting.name = "Letter";
        waiting.state = JobState::queued;
        waiting.pagesPrinted = 0;
        waiting.created = Date{clock_->now().secondsSince1970 + 1};
        model_->service()->jobs->update(waiting);
        JobRecord failed = live;
        failed.id = "20300101000000002-cccccc";
        failed.name = "Invoice";
        failed.state = JobState::failed;
        failed.printer = 2;
        failed.messageKey = "job.linklost";
        failed.message = "the cable was pulled";
        failed.finished = failed.created;
        model_->service()->jobs->update(failed);
        settle();
        showWindow();
    }

    // Lays the window (and what floats over it) out in `direction`; the texts stay.
    void layOut(Qt::LayoutDirection direction) {
        content_->setLayoutDirection(direction);
        for (Overlay* o : window_->findChildren<Overlay*>()) o->setLayoutDirection(direction);
        for (RenameSheet* s : window_->findChildren<RenameSheet*>()) s->setLayoutDirection(direction);
        content_->refresh();
        settle();
        for (Overlay* o : window_->findChildren<Overlay*>()) o->place();
        settle();
    }
};

TEST_F(Mirrored, EveryPanelAndScreenIsTheLeftToRightOneMirrored) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"StatusTab", [this] { shell_.setTab(Tab::status); }},
        {"PrinterTab", [this] { showTab(); }},
        {"SettingsTab", [this] { shell_.setTab(Tab::settings); }},
        {"AboutTab", [this] { shell_.setTab(Tab::about); }},
        {"JobsPanel", [this] { content_->open(Panel::jobs); }},
        {"NoticePanel", [this] { content_->open(Panel::bell); }},
        {"LanguagePanel", [this] { content_->open(Panel::lang); }},
        {"Picker", [this] { click(showTab().currentCard()->nameButton()); }},
        {"ReplaceList",
         [this] {
             PrinterScreen& screen = showTab();
             // With no printer waiting, the new printer's block offers to replace one.
             click(screen.newPrinterCard()->buttons("EF56").back());
         }},
        {"RenameSheet", [this] { click(showTab().currentCard()->renameButton(), QPoint(14, 12)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window();
        c.open();
        settle();
        const auto leftToRight = rectangles(*window_);
        layOut(Qt::RightToLeft);
        const auto rightToLeft = rectangles(*window_);
        const int w = window_->QWidget::width();
        int compared = 0;
        for (const auto& [widget, r] : leftToRight) {
            const auto found = rightToLeft.find(widget);
            if (found == rightToLeft.end()) continue;
            ++compared;
            const QRect m = found->second;
            const QString what = QString::fromLatin1(widget->metaObject()->className()) + " " + widget->objectName();
            EXPECT_LE(std::abs(m.x() - (w - r.x() - r.width())), 1)
                << what.toStdString() << ": x " << r.x() << " w " << r.width() << " mirrored to " << m.x();
            EXPECT_EQ(m.y(), r.y()) << what.toStdString();
            EXPECT_LE(std::abs(m.width() - r.width()), 1) << what.toStdString();
            EXPECT_EQ(m.height(), r.height()) << what.toStdString();
        }
        EXPECT_GT(compared, 20);
        nextCase();
    }
}

namespace {

// One painted line of text in a widget of its own kind, on white, in a window of a direction.
struct Line {
    const char* name;
    std::function<QWidget*(const QString&)> make;
    int inset; // the widget's side padding: ink there is not the text's
};

// Tall letters that do not join, and the ellipsis.
const QString latin = QStringLiteral("lllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllll");
const QString arabic = QString(40, QChar(0x0627));
const QString ellipsis = QStringLiteral("\u2026");

} // namespace

TEST_F(Mirrored, APaintedLineLaysItselfOutInItsOwnDirection) {
    const std::vector<Line> lines = {
        {"LineText",
         [](const QString& t) {
             auto* w = new LineText(Fonts::system(13), Zavren::ink);
             w->setText(t);
             w->setFixedWidth(160);
             return static_cast<QWidget*>(w);
         },
         0},
        {"PushButton",
         [](const QString& t) {
             auto* w = new ZavrenButton(t, {.primary = false}, {});
             w->setFixedWidth(std::min(w->sizeHint().width(), 200));
             return static_cast<QWidget*>(w);
         },
         static_cast<int>(ZavrenButton::padding)},
        {"SmallButton",
         [](const QString& t) {
             auto* w = new SmallButton(t, true, {});
             w->setFixedWidth(std::min(w->sizeHint().width(), 180));
             return static_cast<QWidget*>(w);
         },
         static_cast<int>(SmallButton::padding)},
        {"PanelTitle",
         [](const QString& t) {
             auto* w = new PanelTitle(t);
             w->setFixedWidth(std::min(w->sizeHint().width(), 170));
             return static_cast<QWidget*>(w);
         },
         0},
        {"LinkButton",
         [](const QString& t) {
             auto* w = new LinkButton(t, {});
             w->setFixedWidth(std::min(w->sizeHint().width(), 170));
             return static_cast<QWidget*>(w);
         },
         LinkButton::padX},
    };
    struct Text {
        const char* name;
        QString text;
        Qt::LayoutDirection window;
        bool dotsLeft; // the "…" stands at the left end
    };
    const std::vector<Text> texts = {
        // Cut: a Latin text in the Arabic window ends at its right, an Arabic one in the English window
        // at its left.
        {"LatinCutInArabic", latin + latin, Qt::RightToLeft, false},
        {"ArabicCutInEnglish", arabic + arabic, Qt::LeftToRight, true},
        // Whole, with an ellipsis written at its end ("Replace an old printer…").
        {"ArabicEndingInEllipsisInArabic", arabic.left(6) + ellipsis, Qt::RightToLeft, true},
        {"LatinEndingInEllipsisInArabic", latin.left(6) + ellipsis, Qt::RightToLeft, false},
    };
    for (const Line& line : lines) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(line.name) + " " + t.name);
            QWidget* widget = line.make(t.text);
            OnWhite<QWidget> host(widget, {400, 80}, t.window);
            const QImage picture = host.picture();
            const QRect inner = QRect(QPoint(0, 0), widget->size()).adjusted(line.inset + 1, 3, -line.inset - 1, -3);
            const Ink ink = inkOf(picture, inner, 170);
            ASSERT_GE(ink.first, 0) << "no text drawn";
            // The dots of "…" are low; the letters are tall.
            EXPECT_TRUE(ink.tallerAt(t.dotsLeft, 3));
            // A cut line shows its whole text when the pointer rests on it.
            const bool cut = t.text.size() > 20;
            if (cut) {
                EXPECT_EQ(tooltipOf(widget), line.name == std::string("PanelTitle") ? L10n::upper(t.text) : t.text);
            }
        }
    }
}

TEST_F(Mirrored, AHeadingsNumberStandsAtTheSideItsTextStartsAt) {
    // "{0} printers" in Arabic: the number starts the text, at its right; a Latin heading at its left.
    struct Case {
        const char* name;
        QString text;
        Qt::LayoutDirection window;
        bool numberRight;
    };
    const QString low = QString(8, QChar(0x0640)); // Arabic tatweel: a low line, no tall ink
    const Case cases[] = {
        {"ArabicHeadingInArabic", QStringLiteral("8 ") + low, Qt::RightToLeft, true},
        {"ArabicHeadingInEnglish", QStringLiteral("8 ") + low, Qt::LeftToRight, true},
        {"LatinHeadingInArabic", QStringLiteral("8 ") + QStringLiteral("________"), Qt::RightToLeft, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* title = new PanelTitle(c.text);
        title->setFixedWidth(title->sizeHint().width() + 2);
        OnWhite<PanelTitle> host(title, {300, 60}, c.window);
        const Ink ink = inkOf(host.picture(), QRect(QPoint(0, 0), title->size()), 200);
        ASSERT_GE(ink.first, 0);
        EXPECT_TRUE(ink.tallerAt(c.numberRight, 2));
    }
}
