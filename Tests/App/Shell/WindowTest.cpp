// The window's fixed size, its close button that only hides, its minimise reports, the touch
// monitor, the shared window state and the placeholder root view.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QSignalSpy>

#include "App/Shell/ContentView.hpp"
#include "App/Shell/Shell.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "App/Shell/TouchMonitor.hpp"
#include "TestApp.hpp"

using namespace orlix;

// Three setters are called with values the shell already holds and with new ones, and the spies
// count what gets through. The tab goes 0 to 0 (silent), 0 to 3 (announced), 3 to 3 (silent), so
// one signal. Auto-hide goes from none to 2 and back to none, so two, with the repeated 2 silent.
TEST(Shell, AnnouncesOnlyChanges) {
    test::app();
    Shell shell;
    EXPECT_EQ(shell.tab(), 0);
    EXPECT_EQ(shell.autoHide(), std::nullopt);
    EXPECT_FALSE(shell.visible());
    // The spies must exist before the first setter call, since a QSignalSpy counts just what is
    // emitted after it is connected.
    QSignalSpy tabs(&shell, &Shell::tabChanged), hides(&shell, &Shell::autoHideChanged),
        shows(&shell, &Shell::visibleChanged);
    shell.setTab(0);
    shell.setTab(3);
    shell.setTab(3);
    shell.setAutoHide(2);
    shell.setAutoHide(2);
    shell.setAutoHide(std::nullopt);
    shell.setVisible(true);
    shell.setVisible(true);
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(hides.count(), 2);
    EXPECT_EQ(shows.count(), 1);
}

TEST(StatusWindow, FixedSizeAndClosingOnlyAsks) {
    test::app();
    Shell shell;
    StatusWindow window(new ContentView(shell, [] { return QString(); }));
    EXPECT_EQ(window.size(), QSize(760, 620));
    // Equal limits are what fix the size: Qt keeps a widget between its minimum and its maximum.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowTitle(), "Zavren Orlix");
    window.show();
    QSignalSpy closes(&window, &StatusWindow::closeRequested);
    // QWidget::close returns false when the close event is ignored, so the window must turn the
    // event down and emit closeRequested instead.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(window.isVisible()) << "the delegate decides; the window is never closed";
}

TEST(StatusWindow, MinimisingAndRestoringAreReported) {
    test::app();
    Shell shell;
    StatusWindow window(new ContentView(shell, [] { return QString(); }));
    window.show();
    QSignalSpy down(&window, &StatusWindow::minimized), up(&window, &StatusWindow::restored);
    // No event loop runs before the counts are read, so the signal has to be emitted within
    // setWindowState itself.
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(down.count(), 1);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(up.count(), 1);
}

TEST(TouchMonitor, ClicksKeysAndWheelInTheWindowCountElsewhereNot) {
    test::app();
    Shell shell;
    auto* content = new ContentView(shell, [] { return QString(); });
    StatusWindow window(content);
    QWidget other;
    int touches = 0;
    TouchMonitor monitor(&window, [&] { ++touches; });
    // The button is passed twice, once as the cause of the event and once as the buttons now held.
    // sendEvent delivers at once, so the counter is up to date when press returns.
    auto press = [](QWidget* w, Qt::MouseButton b) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // An event travels from the widget up to the window, so one event may count more than once; the
    // policy's userTouched does not mind.
    auto touchedBy = [&](auto&& send) {
        // Starting from zero judges each event by itself, whatever earlier ones added.
        touches = 0;
        send();
        return touches > 0;
    };
    EXPECT_TRUE(touchedBy([&] { press(content, Qt::LeftButton); }));
    EXPECT_TRUE(touchedBy([&] { press(content, Qt::RightButton); }));
    EXPECT_FALSE(touchedBy([&] { press(content, Qt::MiddleButton); }));
    EXPECT_TRUE(touchedBy([&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(content, &key);
    }));
    EXPECT_FALSE(touchedBy([&] {
        QKeyEvent key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(content, &key);
    }));
    EXPECT_TRUE(touchedBy([&] {
        // An angle delta of 120 is one notch of an ordinary wheel; the pixel delta stays empty.
        QWheelEvent wheel(QPointF(5, 5), content->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(content, &wheel);
    }));
    // This widget is no child of the window, so a monitor that counted presses throughout the
    // application would fail here.
    EXPECT_FALSE(touchedBy([&] { press(&other, Qt::LeftButton); }));
}

TEST(ContentView, TabsPickAndShowTheStateText) {
    test::app();
    Shell shell;
    QString state = "Ready";
    // The lambda captures the string by reference, so a later assignment changes what the view
    // reads next.
    ContentView view(shell, [&] { return state; });
    EXPECT_EQ(view.size(), QSize(760, 620));
    auto buttons = view.findChildren<QPushButton*>();
    // An assertion rather than an expectation, because the steps below index up to buttons[3].
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_EQ(buttons[1]->text(), "Printer");
    buttons[2]->click();
    EXPECT_EQ(shell.tab(), 2);
    EXPECT_TRUE(buttons[2]->isChecked());
    // Index 9 lies past the four buttons, and the last one, index 3, is expected to be checked.
    shell.setTab(9);
    EXPECT_TRUE(buttons[3]->isChecked()) << "other tabs show About";
    auto texts = [&] {
        QStringList all;
        for (auto* l : view.findChildren<QLabel*>()) all << l->text();
        return all;
    };
    EXPECT_TRUE(texts().contains("Ready"));
    state = "Out of paper";
    // Assigning a plain string notifies nobody, so the view has to be told to read the state
    // again.
    view.refresh();
    EXPECT_TRUE(texts().contains("Out of paper"));
    // Here no refresh is called: the change in the shell has to reach the label by itself.
    shell.setAutoHide(2);
    EXPECT_TRUE(texts().contains("Hides in 2 s"));
    shell.setAutoHide(std::nullopt);
    EXPECT_FALSE(texts().contains("Hides in 2 s"));
}
