// Showing the saved archive: through the file manager's D-Bus interface when a session bus has one,
// else by opening the archive's folder. A private dbus-daemon stands in for the session bus.
#include "ScreensKit.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

#include "App/Screens/SaveLog.hpp"
#include "FakeFileManager.hpp"

namespace orlix::views {
namespace {

TEST_F(ScreensTest, TheArchiveIsShownByTheFileManagerOnTheSessionBusElseItsFolderOpens) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(runUntil([&] { return bus.canReadLine(); }));
    const QByteArray address = bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    test::FakeFileManager manager;
    QDBusConnection side = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fileManager"));
    ASSERT_TRUE(side.isConnected());
    ASSERT_TRUE(side.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                    QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(side.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    test::UrlCatcher files;

    const QString archive = QString::fromStdString((dir_ / "Desktop" / "Zavren-Orlix-log-20260528-2026.zip").string());
    SaveLog::reveal(archive);
    ASSERT_TRUE(runUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(archive).toString()});
    EXPECT_TRUE(files.opened.isEmpty());

    // No file manager on the bus: the folder opens instead.
    ASSERT_TRUE(side.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    SaveLog::reveal(archive);
    ASSERT_TRUE(runUntil([&] { return !files.opened.isEmpty(); }));
    EXPECT_EQ(files.opened, QStringList{QString::fromStdString((dir_ / "Desktop").string())});
    EXPECT_EQ(manager.shown.size(), 1);

    QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
    bus.kill();
    bus.waitForFinished();
}

} // namespace
} // namespace orlix::views
