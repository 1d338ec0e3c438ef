// The real application's updater settings: build settings, this process, and the application's own
// quit and administrator run.
#include "App/Update/SelfUpdaterConfig.hpp"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>

#include "App/Cups/Cups.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Update/AppManifest.hpp"

#ifndef ORLIX_APP_VERSION
// Assembles the settings through which the updater reaches the process and the application. Paths
// and version come from build macros, with the fallbacks here when the build defines none. Texts,
// clock and modal state are functions asked anew at each call, so they follow the application as
// it runs. Quitting and the administrator's answer are posted to the application object's event
// loop rather than run in place.
#define ORLIX_APP_VERSION "0.0.0"
#endif
#ifndef ORLIX_INSTALLED_PATH
#define ORLIX_INSTALLED_PATH "/usr/bin/zavren-orlix"
#endif
#ifndef ORLIX_SUPPORT_PATH
#define ORLIX_SUPPORT_PATH "/usr/share/zavren-orlix"
#endif
#ifndef ORLIX_UPDATE_HELPER_PATH
#define ORLIX_UPDATE_HELPER_PATH "/usr/libexec/zavren-orlix/zavren-orlix-update-helper"
#endif

namespace orlix {

SelfUpdaterConfig SelfUpdaterConfig::standard() {
    SelfUpdaterConfig config;
    config.installedPath = ORLIX_INSTALLED_PATH;
    config.runningPath = QCoreApplication::applicationFilePath().toStdString();
    config.packagedAppPath = ORLIX_INSTALLED_PATH;
    config.packagedSupportDir = ORLIX_SUPPORT_PATH;
    config.defaultSupportDir = ORLIX_SUPPORT_PATH;
    config.helperPath = ORLIX_UPDATE_HELPER_PATH;
    // SelfUpdater::start() removes this folder whole, so it has to remain one that nothing else
    // uses.
    config.work = PrivateFiles::join(
        AppPaths::productFolder(AppPaths::processEnvironment(), "XDG_CACHE_HOME", ".cache"), "update");
    const std::string version = ORLIX_APP_VERSION;
    // A macro defined as an empty string passes the #ifndef above, so it is caught here; gate()
    // compares this version with the manifest's.
    config.currentVersion = version.empty() ? "0.0.0" : version;
    config.defaultBase = AppManifest::defaultBase;
    config.publicKeyHex = AppManifest::publicKeyHex;
    config.pid = ::getpid();

    // The texts of the application's current language.
    config.texts.t = [](std::string_view key) { return L10n::t(key).toStdString(); };
    config.texts.time = [](std::chrono::system_clock::time_point at) { return L10n::time(at).toStdString(); };

    config.modalOpen = [] {
        // The cast gives null for a plain QCoreApplication or none at all, and the answer is then
        // false without asking QApplication for a window.
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
            QApplication::activeModalWidget() != nullptr;
    };
    config.quit = [] {
        // Queued, so the caller finishes first: installerAnswered() still sets its fallback timer
        // after asking to quit.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // The administrator run answers on a thread of its own; the answer is carried back to the main thread.
    config.admin = [cups = std::make_shared<Cups::Admin>()](const std::vector<std::string>& argv,
                                                            std::function<void(SetupResult)> done) {
        // The Cups::Admin is held by shared_ptr because std::function needs a copyable callable;
        // copies of this configuration share the one object.
        cups->runHelper(argv, [done = std::move(done)](SetupResult result) {
            // The updater's callback changes phases and starts timers, which belong to the main
            // thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done, result] { done(result); }, Qt::QueuedConnection);
        });
    };
    config.now = [] { return std::chrono::system_clock::now(); };
    return config;
}

} // namespace orlix
