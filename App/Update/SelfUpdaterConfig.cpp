// The real application's updater settings: build settings, this process, and the application's own
// quit and administrator shell.
#include "App/Update/SelfUpdaterConfig.hpp"

#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "App/Cups/Cups.hpp"
#include "App/L10n/Localisation.hpp"
#include "OrlixCore/Service/AppPaths.hpp"
#include "OrlixCore/Service/PrivateFiles.hpp"
#include "OrlixCore/Update/AppManifest.hpp"

#ifndef ORLIX_APP_VERSION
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
    config.work = PrivateFiles::join(AppPaths::productFolder(AppPaths::processEnvironment(), "XDG_CACHE_HOME", ".cache"),
                                     "update");
    const std::string version = ORLIX_APP_VERSION;
    config.currentVersion = version.empty() ? "0.0.0" : version;
    config.defaultBase = AppManifest::defaultBase;
    config.publicKeyHex = AppManifest::publicKeyHex;
    config.pid = ::getpid();

    // English until the application hands in the texts of its current language.
    auto english = std::make_shared<Localisation>();
    config.texts.t = [english](std::string_view key) { return english->t(key); };
    config.texts.time = [english](std::chrono::system_clock::time_point at) { return english->time(at); };

    config.quit = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // Cups::run answers on a thread of its own; the answer is carried back to the main thread.
    config.admin = [](const std::vector<std::string>& commands, std::function<void(SetupResult)> done) {
        Cups::run(commands, [done = std::move(done)](SetupResult result) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done, result] { done(result); }, Qt::QueuedConnection);
        });
    };
    config.now = [] { return std::chrono::system_clock::now(); };
    return config;
}

} // namespace orlix
