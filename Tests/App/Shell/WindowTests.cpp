// The window's fixed size, its close button that only hides, its minimise reports, the touch
// monitor and the shared window state. The root view has its own tests (Tests/App/Views).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QSignalSpy>

#include "App/Shell/Shell.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "App/Shell/TouchMonitor.hpp"
#include "TestApp.hpp"

using namespace orlix;

namespace {

// Any widget does as the window's content here.
QWidget* rootStandIn() {
    // Created without a parent and not deleted by the tests, which hand it straight to a
    // StatusWindow.
    auto* content = new QWidget();
    // The size comes from the window's constants while the size test compares with literal
    // numbers, so changing a constant makes that test fail.
    content->setFixedSize(StatusWindow::width, StatusWindow::height);
    return content;
}

} // namespace

// Setting the current value again must stay silent. Of the three setTab calls just status to about
// counts, giving 1; setAutoHide counts for none to 2 and 2 to none, giving 2; the second
// setVisible(true) adds nothing.
TEST(Shell, AnnouncesOnlyChanges) {
    test::app();
    Shell shell;
    // The setter takes a Tab but the getter gives an index, hence the conversion before comparing.
    EXPECT_EQ(shell.tab(), indexOf(Tab::status));
    EXPECT_EQ(shell.autoHide(), std::nullopt);
    EXPECT_FALSE(shell.visible());
    QSignalSpy tabs(&shell, &Shell::tabChanged), hides(&shell, &Shell::autoHideChanged),
        shows(&shell, &Shell::visibleChanged);
    shell.setTab(Tab::status);
    shell.setTab(Tab::about);
    shell.setTab(Tab::about);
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
    StatusWindow window(rootStandIn());
    EXPECT_EQ(window.size(), QSize(760, 620));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowTitle(), "Zavren Orlix");
    window.show();
    QSignalSpy closes(&window, &StatusWindow::closeRequested);
    // A false result means the close event was ignored. Together with the single closeRequested
    // and the still visible window, it shows that hiding is left to whoever receives the signal.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(window.isVisible()) << "the delegate decides; the window is never closed";
}

TEST(StatusWindow, MinimisingAndRestoringAreReported) {
    test::app();
    StatusWindow window(rootStandIn());
    window.show();
    QSignalSpy down(&window, &StatusWindow::minimized), up(&window, &StatusWindow::restored);
    // Both state changes are checked straight after the call, without processing events, so a
    // report that was queued for later would fail the test.
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(down.count(), 1);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(up.count(), 1);
}

// The content is a bare widget that handles no input itself, so what is counted comes from the
// monitor watching the window. Left and right presses, a key press and a wheel turn count; a
// middle press, a key release and a press in another widget do not.
TEST(TouchMonitor, ClicksKeysAndWheelInTheWindowCountElsewhereNot) {
    test::app();
    auto* content = rootStandIn();
    StatusWindow window(content);
    QWidget other;
    int touches = 0;
    TouchMonitor monitor(&window, [&] { ++touches; });
    // The local point is mapped to global coordinates as well, because a QMouseEvent carries both.
    // The event lives on the stack, which works because sendEvent delivers it before returning.
    auto press = [](QWidget* w, Qt::MouseButton b) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // An event travels from the widget up to the window, so one event may count more than once; the
    // policy's userTouched does not mind.
    auto touchedBy = [&](auto&& send) {
        // The counter is shared by all the checks, so without this reset a middle press would seem
        // to count after an earlier left press.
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
    // Releasing a key must not count: the press before it has already been reported.
    EXPECT_FALSE(touchedBy([&] {
        QKeyEvent key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(content, &key);
    }));
    EXPECT_TRUE(touchedBy([&] {
        // The vertical angle delta of 120 stands for one wheel notch, without any button or
        // modifier.
        QWheelEvent wheel(QPointF(5, 5), content->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(content, &wheel);
    }));
    // The other widget is outside the window's tree, which shows that the monitor is bound to the
    // window it was given.
    EXPECT_FALSE(touchedBy([&] { press(&other, Qt::LeftButton); }));
}
