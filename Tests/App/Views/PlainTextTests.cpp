// Texts from outside (document titles, printer names, job messages) show exactly as typed wherever the
// window shows them: in labels, painted lines, tooltips and alerts, on every tab and panel. Each title
// carries a marker word; every place a person can read that word must show the whole text as typed.
#include "Tests/App/PrinterScreen/PrinterTabKit.hpp"
#include "WindowWalk.hpp"

#include <gtest/gtest.h>

#include "App/Overlays/JobsPanel.hpp"
#include "App/Overlays/NoticePanel.hpp"
#include "App/PrinterScreen/PickerList.hpp"
#include "App/PrinterScreen/RoundIcon.hpp"
#include "App/Screens/SettingsScreen.hpp"
#include "App/Theme/LineText.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

const QString marker = QStringLiteral("Zq7");

struct Hostile {
    const char* name;
    QString text;
};

const Hostile hostile[] = {
    {"BoldAndImage", QStringLiteral("<b>Zq7</b> report <img src=x>")},
    {"LineBreak", QStringLiteral("Zq7 one<br>two")},
    {"Entity", QStringLiteral("Zq7 &amp; chips")},
    {"Link", QStringLiteral("<a href=\"http://example.invalid/\">Zq7</a> link")},
};

// Every text of the window a person can read, with where it is: labels as Qt shows them, painted lines,
// the tooltips of every shown widget, and the open alerts.
std::vector<std::pair<QString, QString>> readable(QWidget& window) {
    std::vector<std::pair<QString, QString>> out;
    const auto where = [](QObject* o) {
        return QString::fromLatin1(o->metaObject()->className()) + " " + o->objectName();
    };
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) out.emplace_back(where(label), seen(*label));
    for (LineText* line : window.findChildren<LineText*>())
        if (line->isVisible()) out.emplace_back(where(line), line->text());
    // A tooltip's label is a child of the widget it is shown for, and goes when the next one comes.
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (!widget->inherits("QTipLabel")) widgets.emplace_back(widget);
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget || !widget->isVisible() || qobject_cast<QMessageBox*>(widget.data())) continue;
        const QString tip = tooltipOf(widget);
        if (widget && !tip.isEmpty()) out.emplace_back(where(widget) + " (tooltip)", tip);
    }
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) out.emplace_back(where(box), seen(*box));
    return out;
}

} // namespace

class PlainText : public PrinterTab {
protected:
    // Printer 1 named `text`, with a job titled `text` printing on it; printer 2 with a failed job of
    // that title whose detail is `text`, and its notice.
    void window(const QString& text) {
        makeViewsModel();
        const std::string t = text.toStdString();
        printer(1, "AB12", t);
        printer(2, "CD34", "Shelf");
        queues({1, 2});
        start();
        JobRecord live;
        live.id = "20300101000000000-aaaaaa";
        live.name = t;
        live.state = JobState::printing;
        live.pages = 5;
        live.pagesPrinted = 2;
        live.printer = 1;
        live.created = Date{clock_->now().secondsSince1970};
        model_->service()->jobs->update(live);
        JobRecord failed = live;
        failed.id = "20300101000000001-bbbbbb";
        failed.state = JobState::failed;
        failed.printer = 2;
        failed.messageKey = "job.linklost";
        failed.message = t;
        failed.finished = failed.created;
        model_->service()->jobs->update(failed);
        settle();
        showWindow();
    }

    // Every readable text holding the marker shows the whole text as typed; answers how many do.
    int check(const QString& text, const char* place) {
        int showing = 0;
        for (const auto& [where, seenText] : readable(*window_)) {
            if (!seenText.contains(marker)) continue;
            ++showing;
            EXPECT_TRUE(seenText.contains(text)) << place << ": " << where.toStdString() << " shows \""
                                                 << seenText.toStdString() << "\" for \"" << text.toStdString() << "\"";
        }
        return showing;
    }
};

TEST_F(PlainText, TitlesAndPrinterNamesShowAsTypedOnEveryTabPanelAndAlert) {
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        window(h.text);
        // The status tab: the card's line under the title, the facts, the queue.
        shell_.setTab(Tab::status);
        settle();
        EXPECT_GE(check(h.text, "status tab"), 3);
        // The jobs and notice panels.
        content_->open(Panel::jobs);
        settle();
        EXPECT_GE(check(h.text, "jobs panel"), 3);
        content_->open(Panel::bell);
        settle();
        EXPECT_GE(check(h.text, "notice panel"), 2);
        content_->open(Panel::none);
        // The printer tab, its picker, the remove question and the refusal while printing.
        PrinterScreen& screen = showTab();
        EXPECT_GE(check(h.text, "printer tab"), 2);
        click(screen.currentCard()->nameButton());
        EXPECT_GE(check(h.text, "picker"), 1);
        screen.setPicker(false);
        settle();
        click(screen.currentCard()->removeButton(), QPoint(14, 12));
        ASSERT_NE(screen.messageBox(), nullptr) << "printer 1 prints: removing it is refused";
        EXPECT_GE(check(h.text, "refusal while printing"), 1);
        screen.setMessage(std::nullopt);
        model_->select(*model_->book()->byNumber(2));
        settle();
        model_->book()->rename(2, "Shelf " + h.text.toStdString());
        settle();
        click(screen.currentCard()->removeButton(), QPoint(14, 12));
        ASSERT_NE(screen.removeBox(), nullptr);
        EXPECT_GE(check(h.text, "remove question"), 1);
        screen.removeBox()->reject();
        settle();
        // The queue of printer 1 missing in CUPS: the install card names it; so does the settings tab.
        model_->select(*model_->book()->byNumber(1));
        queues({2});
        model_->missingInSystem();
        runUntil([&] { return !model_->queuesListing(); });
        content_->refresh();
        settle();
        EXPECT_GE(check(h.text, "install card"), 1);
        shell_.setTab(Tab::settings);
        settle();
        EXPECT_GE(check(h.text, "settings tab"), 1);
        nextCase();
    }
}
