// Keeps the installed application current: checks the signed manifest on its timers, decides with
// the install gate whether and when the announced release goes in, downloads and verifies the
// package and installs it (by rename for a per-user install, through the root helper otherwise).
// Lives on the main thread; every failure is recorded (phase, error text, one warning line), never
// raised. The About screen reads `phase`, `line`, `dot`, `busy` and `manifest`.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>
#include <QColor>
#include <QObject>

#include "App/Update/SelfUpdaterConfig.hpp"
#include "OrlixCore/Update/AppManifest.hpp"

class QNetworkAccessManager;
class QTimer;

namespace orlix {

class SelfUpdater : public QObject {
    Q_OBJECT

public:
    enum class Phase {
        off,
        idle,
        checking,
        upToDate,
        noRelease,
        downloading,
        pending,
        installing,
        needsAdmin,
        failed,
        error
    };

    // Any answer but HTTP 200.
    struct HttpStatus {
        int code = 0;
        std::string description() const { return "HTTP " + std::to_string(code); }
    };

    // The one instance of the application, made on first use with the standard configuration.
    static SelfUpdater& shared();

    explicit SelfUpdater(SelfUpdaterConfig config, QObject* parent = nullptr);
    ~SelfUpdater() override;

    void start();
    void windowShown();
    void check();
    void installNow();

    // Whether the status window is on screen and not minimised; answers false until set.
    void setWindowVisible(std::function<bool()> windowVisible);
    // The print intake an installation pauses and waits on; none until set (nothing to pause).
    void setIntake(std::shared_ptr<PrintIntake> intake);

    Phase phase() const { return phase_; }
    const std::optional<AppManifest>& manifest() const { return manifest_; }
    const std::string& error() const { return error_; }
    std::optional<std::chrono::system_clock::time_point> lastCheck() const { return lastCheck_; }
    bool busy() const { return busy_; }

    std::string line() const;
    QColor dot() const;

    // ORLIX_UPDATE_URL when the process has it (even empty), else the built-in folder.
    std::string base() const;
    // ORLIX_SUPPORT_DIR when set, else the installed support folder.
    std::string supportDir() const;
    const std::string& work() const { return config_.work; }
    const std::string& currentVersion() const { return config_.currentVersion; }

    // The attempts counter of a version (user default "AppInstallAttempts_" + version).
    static int64_t attemptsOf(const std::string& version);

signals:
    // `phase`, `manifest` or `error` changed.
    void changed();

private:
    struct Failure {
        std::string description;
        std::optional<HttpStatus> http;
    };
    struct Body {
        QByteArray bytes;
        bool cut = false; // the body went on past the limit; `bytes` holds the first `limit` bytes
    };
    struct Run;
    using Got = std::function<void(std::optional<Failure>, Body)>;

    bool installed() const;
    void setPhase(Phase phase);
    void setError(std::string text);
    void setManifest(std::optional<AppManifest> manifest);
    bool quiet() const;

    // Checks (SelfUpdater.cpp and SelfUpdaterFetch.cpp).
    void gate();
    void fetch(std::function<void(std::optional<Failure>, std::optional<AppManifest>)> done, int tries = 0);
    void get(const std::string& address, qint64 limit, Got done);

    // Installation (SelfUpdaterRun.cpp).
    void run(const AppManifest& manifest, bool askedByPerson);
    void download(const std::shared_ptr<Run>& run);
    void unpacked(const std::shared_ptr<Run>& run);
    void waitForQuiet(const std::shared_ptr<Run>& run, int tryIndex);
    void install(const std::shared_ptr<Run>& run);
    void installerAnswered(const std::shared_ptr<Run>& run, const SetupResult& result);
    void fail(const std::shared_ptr<Run>& run, const std::string& text);
    void raiseAttempts(const std::string& version);

    SelfUpdaterConfig config_;
    QNetworkAccessManager* network_;                                 // the HTTP client, owned
    Phase phase_ = Phase::idle;                                      // shown by the About screen
    std::optional<AppManifest> manifest_;                            // the last verified and parsed manifest
    std::string manifestBytes_;                                      // its bytes as signed, for the root helper
    std::string manifestSignature_;                                  // and their signature
    std::string error_;                                              // the last failure's text
    std::optional<std::chrono::system_clock::time_point> lastCheck_; // when the last check ended
    bool busy_ = false;                                              // an installation run is under way
    QTimer* timer_ = nullptr;                                        // the repeating check timer, once started
    std::function<bool()> windowVisible_ = [] { return false; };
};

} // namespace orlix
