// The Qt side of saving the log: the facts, the Desktop, the staging folder's place and name, the
// note's texts, the log line and the reveal.
#include "App/Model/Model.hpp"

#include "App/Screens/SaveLog.hpp"

#include <QDBusConnection>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Screens/Rules/SupportArchive.hpp"
#include "App/Screens/Rules/SupportInfo.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix::SaveLog {

namespace {

const char* const fileManager = "org.freedesktop.FileManager1";

std::string systemText() {
    return (QSysInfo::prettyProductName() + " (" + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion() + ")")
        .toStdString();
}

SupportInfo::Facts factsOf(Model& m, const std::string& version, Date now) {
    SupportInfo::Facts facts;
    facts.version = version;
    facts.system = systemText();
    facts.saved = now;
    for (const PrinterEntry& e : m.entries()) {
        const bool connected = !e.serial.empty() && m.isConnected(e.serial);
        facts.printers.push_back({e.number, e.queueName, e.serial, connected});
    }
    facts.newSerials = m.unknown();
    // Only a list CUPS has given tells which queues are missing.
    const std::vector<std::string> missing = m.missingInSystem();
    if (m.queuesKnown()) facts.missing = missing;
    return facts;
}

std::optional<std::string> desktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) return std::nullopt;
    return QDir::cleanPath(desktop).toStdString();
}

} // namespace

Note run(Model& m, const std::string& version, const WallClock& clock, LogWriter& log) {
    const Date now = clock.now();
    SupportArchive::Request request;
    request.desktop = desktopFolder();
    request.logFolder = log.folder();
    request.tempParent = QDir::cleanPath(QDir::tempPath()).toStdString();
    request.stagingName = "orlix-log-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    request.archiveName = SupportInfo::archiveName(clock.local(now));
    request.info = SupportInfo::text(factsOf(m, version, now));
    request.cutoff = Date{now.secondsSince1970 - SupportArchive::recentSeconds};

    const SupportArchive::Outcome outcome = SupportArchive::save(request);
    if (!outcome.saved) return {L10n::t("about.log.failed", {QString::fromStdString(outcome.reason)}), false};
    log.info("about: the log saved for support (" + outcome.path + ")");
    reveal(QString::fromStdString(outcome.path));
    return {L10n::t("about.log.saved", {QString::fromStdString(request.archiveName)}), true};
}

void reveal(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // Without a session bus address there is no file manager to ask (and no bus is started for it).
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // A connection of our own to the bus the environment names now (the toolkit may hold another).
    const QString name = QStringLiteral("orlix-reveal ") + address;
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name); // the next save tries again
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(fileManager),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QString::fromLatin1(fileManager), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The answer comes back on the event loop (a file manager may first have to start); a refusal,
    // or no file manager at all, opens the folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* answered) {
        if (answered->isError()) QDesktopServices::openUrl(folder);
        answered->deleteLater();
    });
}

} // namespace orlix::SaveLog
