// The screenshot mode saves the window's content for tabs 0 to 3 and then ends; a folder that cannot
// be written costs the files but not the ending.
#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <QLabel>
#include "App/Shell/Snapshot.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "TestApp.hpp"

using namespace orlix;
using namespace std::chrono_literals;

TEST(Snapshot, FourTabsFourFilesThenTheEnd) {
    test::app();
    QTemporaryDir dir;
    Shell shell;
    // Done before the recorder below is connected, so this change stays out of tabsSeen, which
    // must hold the snapshot's own four steps and nothing else.
    shell.setTab(Tab::settings);
    // A content that shows the tab, so each file differs.
    auto* content = new QLabel();
    // The fixed size gives every picture known dimensions, whatever text the label shows.
    content->setFixedSize(StatusWindow::width, StatusWindow::height);
    // Passing the label as context ends the connection when the label is destroyed, so the lambda
    // cannot write to a dead pointer.
    QObject::connect(&shell, &Shell::tabChanged, content,
                     [content](int tab) { content->setText(QString::number(tab)); });
    StatusWindow window(content);
    window.show();
    std::vector<int> tabsSeen;
    QObject::connect(&shell, &Shell::tabChanged, [&](int tab) { tabsSeen.push_back(tab); });
    bool done = false;
    Snapshot snapshot(
        shell, content, dir.path(), [&] { done = true; }, 5ms);
    snapshot.start();
    // The end arrives through the event loop, so the test has to run it. ASSERT stops here on a
    // timeout, before files that may not exist are read.
    ASSERT_TRUE(test::runUntil([&] { return done; }));

    EXPECT_EQ(tabsSeen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"tab0.png", "tab1.png", "tab2.png", "tab3.png"}));
    // Loading the files back proves that they hold real PNG data and not just the right names.
    QImage pictures[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pictures[i].load(dir.filePath(QStringLiteral("tab%1.png").arg(i)), "PNG"));
        EXPECT_EQ(pictures[i].size(),
                  QSize(StatusWindow::width, StatusWindow::height) * pictures[i].devicePixelRatio());
    }
    // Equal pictures would mean that a file was saved before the content had followed the tab
    // change.
    EXPECT_NE(pictures[0], pictures[1]) << "each file shows its own tab";
    EXPECT_NE(pictures[2], pictures[3]);
}

TEST(Snapshot, AFolderThatCannotBeWrittenStillEnds) {
    test::app();
    QTemporaryDir dir;
    Shell shell;
    auto* content = new QWidget();
    StatusWindow window(content);
    bool done = false;
    // Neither "not" nor "not/there" exists, so every save fails. The folder must still be absent
    // afterwards: the snapshot does not create it.
    const QString missing = dir.filePath("not/there");
    Snapshot snapshot(
        shell, content, missing, [&] { done = true; }, 1ms);
    snapshot.start();
    ASSERT_TRUE(test::runUntil([&] { return done; }));
    EXPECT_FALSE(QDir(missing).exists());
    // Standing on the last tab shows that the failed saves did not cut the walk short.
    EXPECT_EQ(shell.tab(), indexOf(Tab::about));
}
