// One installation run: download and checks, unpacking, the password decision, the wait for a quiet
// print service, and the install itself (swap by rename, or the update root helper run as root).
// Every failure goes through `fail`, which leaves the print intake running.
#include "App/Update/SelfUpdater.hpp"

#include <cerrno>
#include <cstring>

#include <QPointer>
#include <QTimer>

#include "App/Update/UpdatePackage.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Update/UpdateCrypto.hpp"

namespace orlix {

struct SelfUpdater::Run {
    AppManifest manifest;       // the release being installed
    bool askedByPerson = false; // the install button started this run
    bool intakePaused = false;  // the run has paused the print intake
    std::string manifestBytes;  // the manifest as signed, and its signature, for the root helper
    std::string manifestSignature;
    std::string package;              // the verified package in the work folder
    UpdatePackage::Unpacked unpacked; // the program inside it and its root-parts digest
    bool noPassword = false;          // the program can be replaced without the administrator
};

void SelfUpdater::installNow() {
    if (!manifest_ || busy_) return;
    run(*manifest_, true);
}

void SelfUpdater::run(const AppManifest& manifest, bool askedByPerson) {
    auto run = std::make_shared<Run>();
    run->manifest = manifest;
    run->manifestBytes = manifestBytes_;
    run->manifestSignature = manifestSignature_;
    run->askedByPerson = askedByPerson;
    busy_ = true;
    setPhase(Phase::downloading);
    setError({});
    Log::info("self-update: v" + config_.currentVersion + " -> v" + manifest.version + ", downloading " +
              manifest.file);
    download(run);
}

void SelfUpdater::download(const std::shared_ptr<Run>& run) {
    if (!PrivateFiles::makeFolders(config_.work)) {
        return fail(run, "cannot create the folder " + config_.work + ": " + std::strerror(errno));
    }
    const AppManifest& m = run->manifest;
    // One byte past the announced size is enough to know the package is too long.
    get(base() + m.file, m.size + 1, [this, run](std::optional<Failure> failure, Body body) {
        if (failure) return fail(run, failure->description);
        const AppManifest& m = run->manifest;
        const std::string size = std::to_string(m.size);
        if (body.cut || body.bytes.size() > m.size) {
            return fail(run, "the installer is more than " + size + " B, the manifest says " + size);
        }
        if (body.bytes.size() != m.size) {
            return fail(run, "the installer is " + std::to_string(body.bytes.size()) + " B, the manifest says " + size);
        }
        const std::string_view bytes(body.bytes.constData(), static_cast<size_t>(body.bytes.size()));
        if (UpdateCrypto::sha256Hex(bytes) != m.sha256) {
            return fail(run, "the installer's SHA-256 does not match the manifest");
        }
        run->package = PrivateFiles::join(config_.work, m.file);
        if (auto failed = PrivateFiles::replace(run->package, bytes)) return fail(run, *failed);

        const UpdatePackage::Layout layout{config_.packagedAppPath, config_.packagedSupportDir};
        UpdatePackage::unpack(run->package, config_.work, layout, this,
                              [this, run](std::variant<UpdatePackage::Unpacked, std::string> result) {
                                  if (auto* text = std::get_if<std::string>(&result)) return fail(run, *text);
                                  run->unpacked = std::get<UpdatePackage::Unpacked>(std::move(result));
                                  unpacked(run);
                              });
    });
}

void SelfUpdater::unpacked(const std::shared_ptr<Run>& run) {
    const AppManifest& m = run->manifest;
    if (run->unpacked.version != m.version) {
        return fail(run, "the pkg holds version " + run->unpacked.version + ", the manifest says " + m.version);
    }
    const auto installedDigest = PrivateFiles::read(PrivateFiles::join(supportDir(), "rootparts.sha256"));
    run->noPassword = AppManifest::appOnly(installedDigest, run->unpacked.rootHash) &&
        UpdatePackage::canReplaceApp(config_.installedPath);
    if (!run->noPassword && !run->askedByPerson && !windowVisible_()) {
        busy_ = false;
        setPhase(Phase::needsAdmin);
        Log::info("self-update: v" + m.version +
                  " changes the printer parts (or this copy cannot replace itself) - needs the administrator password");
        return;
    }
    if (config_.intake) config_.intake->pauseIntake();
    run->intakePaused = true;
    waitForQuiet(run, 0);
}

void SelfUpdater::waitForQuiet(const std::shared_ptr<Run>& run, int tryIndex) {
    if (tryIndex < config_.timing.quietTries && !quiet()) {
        QTimer::singleShot(config_.timing.quietTry, this, [this, run, tryIndex] { waitForQuiet(run, tryIndex + 1); });
        return;
    }
    if (!quiet()) {
        Log::info("self-update: a job is running - installing later");
        if (config_.intake) config_.intake->resumeIntake();
        run->intakePaused = false;
        busy_ = false;
        setPhase(run->noPassword ? Phase::pending : Phase::needsAdmin);
        return;
    }
    install(run);
}

void SelfUpdater::install(const std::shared_ptr<Run>& run) {
    const AppManifest& m = run->manifest;
    setPhase(Phase::installing);
    raiseAttempts(m.version);
    const bool hidden = !windowVisible_();

    if (run->noPassword) {
        if (auto failed = UpdatePackage::stage(run->unpacked.application, config_.installedPath))
            return fail(run, *failed);
        const std::string script = UpdatePackage::swapScript(config_.pid, config_.installedPath, hidden);
        if (auto failed = UpdatePackage::startScript(PrivateFiles::join(config_.work, "swap.sh"), script)) {
            return fail(run, *failed);
        }
        Log::info("self-update: replacing the app with v" + m.version + " (no password needed)");
        // busy stays set and the phase stays installing until the process ends.
        QTimer::singleShot(config_.timing.beforeQuit, this, [this] {
            if (config_.quit) config_.quit();
        });
        return;
    }

    Log::info("self-update: installing " + m.file + " with the administrator password");
    // The helper trusts nothing said here: it copies the package, the manifest and its signature into
    // a folder of root's, verifies the signature with its own built-in key, and checks the package's
    // size, digest, name and version (newer than the installed one) from those copies before
    // installing that same copy.
    const std::string manifestPath = PrivateFiles::join(config_.work, std::string(AppManifest::manifestName));
    const std::string signaturePath = manifestPath + ".sig";
    if (auto failed = PrivateFiles::replace(manifestPath, run->manifestBytes)) return fail(run, *failed);
    if (auto failed = PrivateFiles::replace(signaturePath, run->manifestSignature)) return fail(run, *failed);
    QPointer<SelfUpdater> self(this);
    config_.admin({config_.helperPath, run->package, manifestPath, signaturePath}, [self, run](SetupResult result) {
        if (self) self->installerAnswered(run, result);
    });
}

void SelfUpdater::installerAnswered(const std::shared_ptr<Run>& run, const SetupResult& result) {
    switch (result.kind) {
    case SetupResult::Kind::done: {
        // dpkg replaced the program on disk; this process still runs the old one. Start the new one
        // once this process has ended, and end it the normal way.
        const std::string script = UpdatePackage::restartScript(config_.pid, config_.installedPath, !windowVisible_());
        const bool restarting = !UpdatePackage::startScript(PrivateFiles::join(config_.work, "restart.sh"), script);
        if (restarting && config_.quit) config_.quit();
        QTimer::singleShot(restarting ? config_.timing.afterInstaller : std::chrono::milliseconds(0), this,
                           [this, run] {
                               Log::warn("self-update: the installer ran but this app was not restarted");
                               if (config_.intake) config_.intake->resumeIntake();
                               run->intakePaused = false;
                               busy_ = false;
                               setPhase(Phase::pending);
                           });
        return;
    }
    case SetupResult::Kind::declined:
        fail(run, config_.texts.t("setup.declined"));
        setPhase(Phase::needsAdmin);
        return;
    case SetupResult::Kind::failed:
        fail(run, "the installer did not run");
        setPhase(Phase::needsAdmin);
        return;
    }
}

void SelfUpdater::fail(const std::shared_ptr<Run>& run, const std::string& text) {
    Log::warn("self-update: failed: " + text);
    if (run->intakePaused) {
        if (config_.intake) config_.intake->resumeIntake();
        run->intakePaused = false;
    }
    busy_ = false;
    setPhase(Phase::error);
    setError(text);
}

} // namespace orlix
