// Small slips measured against the window's parts, each through the real widgets: the colours of
// labels inside buttons, the language panel's automatic row, the queue list's rows and scroll
// indicator in their rounded box, the popovers' white, and the jobs button's list glyph on the
// pixel grid.
#include "Tests/App/PrinterScreen/PrinterTabKit.hpp"
#include "PanelKit.hpp"
#include "WindowWalk.hpp"

#include <gtest/gtest.h>

#include <QScrollBar>

#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/HeaderButton.hpp"
#include "App/Overlays/LanguagePanel.hpp"
#include "App/Overlays/Overlay.hpp"
#include "App/Screens/SettingsScreen.hpp"
#include "App/StatusScreen/QueueViews.hpp"
#include "App/StatusScreen/StatusScreen.hpp"
#include "App/Theme/RadioRow.hpp"

using namespace orlix;
using namespace orlix::views;

namespace {

// The darkest colour of the text a label paints (on a light ground).
QRgb textColour(QWidget& label) {
    const QImage picture = grabbed(label);
    QRgb darkest = 0xFFFFFFFF;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < qGray(darkest)) darkest = picture.pixel(x, y);
    return darkest;
}

} // namespace

class Slips : public PrinterTab {
protected:
    // Two printers, each with its queue, the window started.
    void startWithTwoPrinters() {
        makeViewsModel();
        printer(1, "AB12", "Desk");
        printer(2, "CD34", "Shelf");
        queues({1, 2});
        start();
    }
};

TEST_F(Slips, LabelsInsideButtonsKeepTheirColours) {
    startWithTwoPrinters();
    // The count line under the printer's name, inside the name button: muted grey, not black.
    PrinterScreen& screen = showTab();
    QLabel* count = screen.currentCard()->countLabel();
    ASSERT_TRUE(count->isVisible());
    EXPECT_TRUE(nearColour(textColour(*count), Zavren::muted.rgb(), 6)) << hexOf(textColour(*count));
    // The settings' radio rows and the borderless check row: ink, not black.
    shell_.setTab(Tab::settings);
    settle();
    auto* settings = qobject_cast<SettingsScreen*>(content_->screen());
    ASSERT_NE(settings, nullptr);
    for (QAbstractButton* row : {static_cast<QAbstractButton*>(settings->onPrintRow()),
                                 static_cast<QAbstractButton*>(settings->onErrorRow()), settings->fullBleedRow()}) {
        QLabel* label = row->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(nearColour(textColour(*label), Zavren::ink.rgb(), 6))
            << row->objectName().toStdString() << " " << hexOf(textColour(*label));
    }
}

TEST_F(Slips, TheAutomaticLanguageRowFitsInEnglishAndACutRowShowsItsWholeName) {
    for (const auto& language : L10n::languages()) {
        const QString code = QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size()));
        SCOPED_TRACE(code.toStdString());
        L10n::shared().setLanguage(code);
        LanguagePanel panel([](const std::string&) {});
        panel.show(code, true);
        panel.QWidget::show();
        settle();
        for (LangRow* row : panel.rows()) {
            const bool cut = QFontMetricsF(row->font()).horizontalAdvance(row->text()) > row->nameRect().width();
            if (code == "en" && row->code().empty()) {
                EXPECT_FALSE(cut) << row->text().toStdString() << " is cut";
            }
            EXPECT_EQ(tooltipOf(row), cut ? row->text() : QString()) << row->text().toStdString();
        }
    }
    L10n::shared().setLanguage("en");
}

TEST_F(Slips, QueueRowsStandEightPointsInsideTheirBoxAndTheIndicatorKeepsOffItsCorners) {
    makeViewsModel();
    printer(1, "AB12", "Desk");
    testPorts_->detach("AB12"); // the jobs wait: twelve rows, more than the box shows
    queues({1});
    start();
    for (int i = 0; i < 12; ++i) print(1, "Document " + std::to_string(i + 1));
    showWindow();
    ASSERT_TRUE(runUntil([&] { return content_->statusScreen()->queueList()->rows().size() == 12; }));
    settle();
    QueueList* list = content_->statusScreen()->queueList();
    QueueRow* first = list->rows().front();
    const QPoint at = first->mapTo(list, QPoint(0, 0));
    EXPECT_EQ(at.x(), 8) << "the rows start 8 points inside the box";
    EXPECT_EQ(at.y(), 8);
    // The scroll indicator shows, inside the box's straight edge: the rounded corners (radius 12) stay
    // the box's own white.
    QScrollBar* bar = list->scroller()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage picture = grabbed(*list);
    for (const QPoint corner : {QPoint(list->width() - 7, 6), QPoint(list->width() - 7, list->height() - 7)})
        EXPECT_EQ(colourAt(picture, corner), 0xFFFFFFFFu)
            << hexOf(colourAt(picture, corner)) << " at " << corner.x() << "," << corner.y();
    const QRect handleRow(bar->mapTo(list, QPoint(0, 0)), bar->size());
    bool handle = false;
    for (int y = handleRow.top() + 12; y < handleRow.bottom() - 12 && !handle; ++y)
        handle = qGray(colourAt(picture, QPoint(handleRow.center().x(), y))) < 235;
    EXPECT_TRUE(handle) << "the indicator is drawn";
}

TEST_F(Slips, PopoversAreWhiteInsideTheirRoundedFrame) {
    startWithTwoPrinters();
    PrinterScreen& screen = showTab();
    click(screen.currentCard()->nameButton());
    Overlay* popover = screen.pickerOverlay();
    ASSERT_NE(popover, nullptr);
    QWidget* frame = screen.pickerList()->parentWidget();
    while (frame && frame->parentWidget() != popover) frame = frame->parentWidget();
    ASSERT_NE(frame, nullptr);
    const QImage picture = grabbed(*window_);
    const QRect box(frame->mapTo(window_.get(), QPoint(0, 0)), frame->size());
    // Inside the outline, away from the rows: white, in every corner and below the last row.
    for (const QPoint p : {box.topLeft() + QPoint(6, 6), box.topRight() + QPoint(-6, 6),
                           box.bottomLeft() + QPoint(6, -6), box.bottomRight() + QPoint(-6, -6)})
        EXPECT_EQ(colourAt(picture, p), 0xFFFFFFFFu) << hexOf(colourAt(picture, p)) << " at " << p.x() << "," << p.y();
}

TEST_F(Slips, TheListGlyphsStrokesLieOnWholePixelRows) {
    makeViewsModel();
    start();
    ContentView& view = showWindow();
    HeaderButton* jobs = view.header()->jobsButton();
    const QImage picture = grabbed(*jobs);
    // Down the glyph's middle column: each of its three strokes has one row of the full dark accent.
    const int x = jobs->width() / 2 - 2;
    int strokes = 0;
    bool inStroke = false, solid = false;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb c = picture.pixel(x, y);
        const bool inked = qGray(c) < 200;
        if (inked && !inStroke) solid = false;
        if (inked) solid = solid || nearColour(c, Zavren::deep.rgb(), 12);
        if (!inked && inStroke) {
            ++strokes;
            EXPECT_TRUE(solid) << "the stroke ending above row " << y << " has no row of the full colour";
        }
        inStroke = inked;
    }
    EXPECT_EQ(strokes, 3);
}
