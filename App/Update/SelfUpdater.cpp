// The updater's state, its timers, the check and the install gate, and the About screen's line.
#include "App/Update/SelfUpdater.hpp"

#include <filesystem>

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTimer>

#include "App/L10n/Texts.hpp"
#include "App/Theme/Zavren.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix {

namespace {

// Drives the update as a state machine: start() arms the timers, check() fetches the manifest and
// records the outcome, and gate() weighs that manifest against the running version, the stored
// attempts and the present quiet, then records a phase or hands over to run(). While `busy_` is
// set, neither check() nor gate() begins anything new. The setters emit changed() on a real change
// alone, and line() and dot() derive what they show from the phase. Attempts live in QSettings, so
// the count outlasts the restart that an installation brings.
const char* const attemptsKey = "AppInstallAttempts_";

std::string replacedArgument(const std::string& text, const std::string& argument) {
    return Texts::fill(text, {argument});
}

} // namespace

// The first call has to come after the QCoreApplication is made, since standard() asks it for the
// program's path.
SelfUpdater& SelfUpdater::shared() {
    // Made on first use on the main thread and kept for the life of the process.
    static SelfUpdater* const instance = new SelfUpdater(SelfUpdaterConfig::standard());
    return *instance;
}

SelfUpdater::SelfUpdater(SelfUpdaterConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), network_(new QNetworkAccessManager(this)) {}

SelfUpdater::~SelfUpdater() = default;

void SelfUpdater::setWindowVisible(std::function<bool()> windowVisible) {
    // An empty function is replaced by one that answers false, so windowVisible_() can be called
    // without a test.
    windowVisible_ = windowVisible ? std::move(windowVisible) : [] { return false; };
}

void SelfUpdater::setIntake(std::shared_ptr<PrintIntake> intake) { config_.intake = std::move(intake); }

// A plain string comparison: a copy started from a build folder has another path, and start(),
// check() and windowShown() then do nothing further.
bool SelfUpdater::installed() const { return config_.runningPath == config_.installedPath; }

std::string SelfUpdater::base() const {
    if (qEnvironmentVariableIsSet("ORLIX_UPDATE_URL")) return qEnvironmentVariable("ORLIX_UPDATE_URL").toStdString();
    return config_.defaultBase;
}

std::string SelfUpdater::supportDir() const {
    if (qEnvironmentVariableIsSet("ORLIX_SUPPORT_DIR")) return qEnvironmentVariable("ORLIX_SUPPORT_DIR").toStdString();
    return config_.defaultSupportDir;
}

int64_t SelfUpdater::attemptsOf(const std::string& version) {
    QSettings settings("Zavren", "Orlix");
    return settings.value(QString::fromStdString(attemptsKey + version), 0).toLongLong();
}

void SelfUpdater::raiseAttempts(const std::string& version) {
    QSettings settings("Zavren", "Orlix");
    settings.setValue(QString::fromStdString(attemptsKey + version), static_cast<qlonglong>(attemptsOf(version) + 1));
    // Written out at once because install() counts the attempt before it stages anything or asks
    // for the administrator; a run that ends this process is still counted.
    settings.sync();
}

void SelfUpdater::setPhase(Phase phase) {
    if (phase_ == phase) return;
    phase_ = phase;
    emit changed();
}

void SelfUpdater::setError(std::string text) {
    if (error_ == text) return;
    error_ = std::move(text);
    emit changed();
}

void SelfUpdater::setManifest(std::optional<AppManifest> manifest) {
    if (manifest_ == manifest) return;
    manifest_ = std::move(manifest);
    emit changed();
}

bool SelfUpdater::quiet() const {
    // A missing intake counts as idle and a missing modal hook as no modal window, so neither
    // blocks an installation.
    const bool idle = !config_.intake || config_.intake->isIdle();
    return idle && !(config_.modalOpen && config_.modalOpen());
}

void SelfUpdater::start() {
    if (!installed()) {
        setPhase(Phase::off);
        Log::info("self-update: off (running from " + config_.runningPath + ")");
        return;
    }
    std::error_code ignored;
    // Leftovers of earlier runs go at each start; download() creates the folder again. The
    // error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(config_.work, ignored);

    // With the standard timing, checks fall 20 s after start, then at 120 s, 240 s and so on, as
    // both timers count from here.
    QTimer::singleShot(config_.timing.firstCheck, this, [this] { check(); });
    // A second start() reuses the timer, so its timeout is not connected twice.
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { check(); });
    }
    timer_->start(config_.timing.repeatCheck);
}

void SelfUpdater::windowShown() {
    if (!installed()) return;
    gate();
}

void SelfUpdater::check() {
    if (busy_ || !installed()) return;
    // "Checking" shows just while no manifest is known; later checks run behind the current phase.
    // needsAdmin is kept because gate() reads it.
    if (!manifest_ && phase_ != Phase::needsAdmin) setPhase(Phase::checking);
    fetch([this](std::optional<Failure> failure, std::optional<AppManifest> manifest) {
        lastCheck_ = config_.now();
        if (manifest) {
            // Compared before the manifest is moved from below.
            const bool notNewer = AppManifest::compare(manifest->version, config_.currentVersion) <= 0;
            setError({});
            setManifest(std::move(manifest));
            if (notNewer) setPhase(Phase::upToDate);
            emit changed(); // the check time moved on
            gate();
            return;
        }
        // A 404 for the manifest or its signature means nothing is published, not a failure.
        // Dropping the old manifest also makes installNow() and gate() return at once.
        if (failure->http && failure->http->code == 404) {
            setManifest(std::nullopt);
            setPhase(Phase::noRelease);
            setError({});
            emit changed();
            gate();
            return;
        }
        // The earlier manifest stays, so a failed check does not forget a release already
        // announced. Under needsAdmin the error text is stored, but line() goes on showing the
        // ready text.
        if (phase_ != Phase::needsAdmin) setPhase(Phase::error);
        setError(failure->description);
        emit changed();
        Log::warn("self-update: check failed: " + failure->description);
    });
}

void SelfUpdater::gate() {
    if (busy_ || !manifest_) return;
    // A copy, so the reference handed to run() does not depend on `manifest_`.
    const AppManifest manifest = *manifest_;
    const int64_t attempts = attemptsOf(manifest.version);
    switch (AppManifest::gate(config_.currentVersion, manifest, attempts, quiet())) {
    case AppManifest::Gate::nothing: return;
    case AppManifest::Gate::gaveUp:
        // Later checks that end here find the phase already failed, so the warning is not repeated
        // each time.
        if (phase_ != Phase::failed) {
            Log::warn("self-update: v" + manifest.version + " installed twice without taking - not trying again");
        }
        setPhase(Phase::failed);
        setError("v" + manifest.version);
        return;
    case AppManifest::Gate::wait:
        // needsAdmin outranks pending: overwriting it would lose the knowledge that this release
        // needs a password, which the install case relies on.
        if (phase_ != Phase::needsAdmin) setPhase(Phase::pending);
        return;
    case AppManifest::Gate::install:
        // With the window hidden, another run would download the package only to stop in
        // unpacked() again. windowShown() calls gate() once someone can answer the password
        // prompt.
        if (phase_ == Phase::needsAdmin && !windowVisible_()) return;
        run(manifest, false);
        return;
    }
}

std::string SelfUpdater::line() const {
    const auto t = [this](std::string_view key) { return config_.texts.t(key); };
    const std::string version = manifest_ ? manifest_->version : std::string();
    const std::string checkedAt = lastCheck_ ? config_.texts.time(*lastCheck_) : std::string();
    switch (phase_) {
    case Phase::off: return t("about.upd.dev");
    case Phase::idle:
    case Phase::checking: return t("about.upd.checking");
    case Phase::upToDate: return replacedArgument(t("about.upd.latest"), checkedAt);
    case Phase::noRelease: return replacedArgument(t("about.upd.none"), checkedAt);
    case Phase::downloading:
    case Phase::installing: return replacedArgument(t("update.updating"), version);
    case Phase::pending: return replacedArgument(t("about.upd.pending"), version);
    case Phase::needsAdmin: return replacedArgument(t("about.upd.ready"), version);
    case Phase::failed: return replacedArgument(t("about.upd.failed"), version);
    case Phase::error: return replacedArgument(t("about.upd.error"), error_);
    }
    return {};
}

QColor SelfUpdater::dot() const {
    switch (phase_) {
    case Phase::off: return Zavren::gray;
    case Phase::upToDate:
    case Phase::noRelease: return Zavren::good;
    case Phase::failed: return Zavren::bad;
    case Phase::error: return Zavren::busy;
    // Covers idle, checking, downloading, pending, installing and needsAdmin.
    default: return Zavren::info;
    }
}

} // namespace orlix
