// One copy per user: the first claims the lock and listens; a later copy finds it, hands over "show"
// and is told to leave at once; a copy that died leaves nothing that blocks the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTemporaryDir>

#include "App/Shell/SingleInstance.hpp"
#include "TestApp.hpp"

using namespace orlix;

TEST(SingleInstance, SecondCopyLeavesAtOnceAndTheFirstIsAskedToShow) {
    test::app();
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    int shows = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shows; });
    ASSERT_EQ(first.claim(), SingleInstance::Role::first);

    QElapsedTimer clock;
    clock.start();
    SingleInstance second(dir.path());
    EXPECT_EQ(second.claim(), SingleInstance::Role::second);
    EXPECT_LT(clock.elapsed(), 1500) << "a running copy is reached at the first try";
    EXPECT_TRUE(test::runUntil([&] { return shows == 1; }));

    SingleInstance third(dir.path());
    EXPECT_EQ(third.claim(), SingleInstance::Role::second);
    EXPECT_TRUE(test::runUntil([&] { return shows == 2; }));
}

TEST(SingleInstance, NamesCarryTheUserAndStayInTheGivenFolder) {
    QTemporaryDir dir;
    SingleInstance one(dir.path());
    const QString uid = QString::number(::getuid());
    EXPECT_TRUE(one.lockPath().startsWith(dir.path() + '/'));
    EXPECT_TRUE(one.socketPath().startsWith(dir.path() + '/'));
    EXPECT_TRUE(QFileInfo(one.lockPath()).fileName().contains(uid));
    EXPECT_TRUE(QFileInfo(one.socketPath()).fileName().contains(uid));
    EXPECT_FALSE(SingleInstance::defaultFolder().isEmpty());
}

TEST(SingleInstance, ACrashedCopyDoesNotBlockTheNextStart) {
    test::app();
    QTemporaryDir dir;
    SingleInstance probe(dir.path());
    // The lock of a process that no longer exists, and its socket file left behind.
    {
        QFile lock(probe.lockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(0x7ffffff0) + "\nzavren-orlix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile sock(probe.socketPath());
        ASSERT_TRUE(sock.open(QIODevice::WriteOnly));
    }
    SingleInstance next(dir.path());
    int shows = 0;
    QObject::connect(&next, &SingleInstance::showRequested, [&] { ++shows; });
    ASSERT_EQ(next.claim(), SingleInstance::Role::first);
    SingleInstance later(dir.path());
    EXPECT_EQ(later.claim(), SingleInstance::Role::second);
    EXPECT_TRUE(test::runUntil([&] { return shows == 1; }));
}

TEST(SingleInstance, OnlyTheShowLineShows) {
    test::app();
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    int shows = 0;
    QList<QByteArray> others;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shows; });
    QObject::connect(&first, &SingleInstance::lineReceived, [&](const QByteArray& line) { others << line; });
    ASSERT_EQ(first.claim(), SingleInstance::Role::first);

    QLocalSocket stranger;
    stranger.connectToServer(first.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("quit\nshowx\n" + QByteArray(200, 'a'));
    stranger.flush();
    QLocalSocket friendly;
    friendly.connectToServer(first.socketPath());
    ASSERT_TRUE(friendly.waitForConnected(1000));
    friendly.write("show\n");
    friendly.flush();
    EXPECT_TRUE(test::runUntil([&] { return shows == 1; }));
    test::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(shows, 1);
    // Other lines are passed on as they are; the endless one is cut off, never taken whole.
    EXPECT_EQ(others.mid(0, 2), (QList<QByteArray>{"quit", "showx"}));
    for (const auto& line : others) EXPECT_LE(line.size(), 64);
}
