// The Qt side of saving the log: the facts, the Desktop, the staging folder's place and name, the
// archive written on a thread of its own, the note's texts, the log line and the reveal.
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

#include <thread>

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

Saving& Saving::shared() {
    static Saving* saving = new Saving; // lives with the process; made on the main thread by the first save
    return *saving;
}

void Saving::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    emit runningChanged(running);
}

namespace {

// The thread of the last save. Each save gets a thread that ends with it (so what the libraries keep
// per thread goes with it); the one still running when the process ends is waited for, so no archive is
// left half written.
struct SaveThread {
    std::thread thread;
    ~SaveThread() {
        if (thread.joinable()) thread.join();
    }
};

} // namespace

Background ownThread() {
    return [](std::function<void()> work) {
        static SaveThread last;
        // The save before has told the main thread it ended (one runs at a time): only its return is left.
        if (last.thread.joinable()) last.thread.join();
        last.thread = std::thread(std::move(work));
    };
}

bool start(Model& m, const std::string& version, const WallClock& clock, LogWriter& log, const Background& background,
           std::function<void(Note)> done) {
    Saving& saving = Saving::shared();
    if (saving.running()) return false;
    const Date now = clock.now();
    SupportArchive::Request request;
    request.desktop = desktopFolder();
    request.logFolder = log.folder();
    request.tempParent = QDir::cleanPath(QDir::tempPath()).toStdString();
    request.stagingName = "orlix-log-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    request.archiveName = SupportInfo::archiveName(clock.local(now));
    request.info = SupportInfo::text(factsOf(m, version, now));
    request.cutoff = Date{now.secondsSince1970 - SupportArchive::recentSeconds};
    saving.setRunning(true);

    background([request, &log, &saving, done = std::move(done)] {
        const SupportArchive::Outcome outcome = SupportArchive::save(request);
        QMetaObject::invokeMethod(
            &saving,
            [outcome, name = request.archiveName, &log, &saving, done] {
                Note note;
                if (outcome.saved) {
                    log.info("about: the log saved for support (" + outcome.path + ")");
                    reveal(QString::fromStdString(outcome.path));
                    note = {L10n::t("about.log.saved", {QString::fromStdString(name)}), true};
                } else {
                    note = {L10n::t("about.log.failed", {QString::fromStdString(outcome.reason)}), false};
                }
                saving.setRunning(false);
                if (done) done(note);
            },
            Qt::QueuedConnection);
    });
    return true;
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
