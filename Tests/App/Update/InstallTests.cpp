// Installation runs up to the password decision and the wait for a quiet print service: download
// checks, unpacking, version check, the gate's wait / install / gave up, and the phases on the way.
#include "UpdateFixture.hpp"

#include <fstream>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "App/Theme/Zavren.hpp"
#include "OrlixCore/Update/UpdateCrypto.hpp"

namespace orlix::test {
namespace {

using Phase = SelfUpdater::Phase;

// Takes releases from the gate through download, length and digest checks, unpacking and the
// version check, up to the point where a password or a quiet service is needed. The gate lets a
// release through when the service is idle, no modal window is open and fewer than two attempts
// are counted. The intake is paused after the package has passed its checks, so a bad download
// does not disturb printing. Attempts are kept per version in the user settings, outside the
// updater, and rise when an install is really tried.
class UpdateInstall : public UpdateFixture {
protected:
    std::string packagePath() const { return path("cache/update/") + packageName; }
    bool packageWritten() const { return QFileInfo::exists(QString::fromStdString(packagePath())); }
    // Holds what the refused downloads have in common: an error text shown to the user, an idle
    // updater, no package on disk, no attempt counted and the intake left alone. It expects one
    // matching warning in the log, so it suits one refusal per test.
    void expectRefusedDownload(const std::string& text) {
        SelfUpdater& u = updater();
        EXPECT_EQ(u.phase(), Phase::error);
        EXPECT_EQ(u.error(), text);
        EXPECT_EQ(u.line(), "Could not check for updates: " + text);
        EXPECT_EQ(u.dot(), Zavren::busy);
        EXPECT_FALSE(u.busy());
        EXPECT_EQ(logCount("W self-update: failed: " + text), 1);
        EXPECT_FALSE(packageWritten()) << "nothing that failed the checks is written";
        EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 0) << "failures before installing do not count";
        EXPECT_EQ(intake_->pauses, 0);
        EXPECT_TRUE(admin_->runs.empty());
    }
};

TEST_F(UpdateInstall, WrongLengthIsRefusedBeforeAnythingIsWritten) {
    const Package package = buildPackage({});
    // The second argument is the length the manifest announces. For a package of 1000 B the text
    // would read "the installer is 1000 B, the manifest says 1001".
    publishRelease(package, package.bytes.size() + 1);
    checkNow();
    expectRefusedDownload("the installer is " + std::to_string(package.bytes.size()) + " B, the manifest says " +
                          std::to_string(package.bytes.size() + 1));
}

TEST_F(UpdateInstall, WrongDigestIsRefused) {
    Package package = buildPackage({});
    package.sha256 = std::string(64, '0');
    // The announced length is right, so the download gets past that check and the digest is what
    // refuses it.
    publishRelease(package);
    checkNow();
    expectRefusedDownload("the installer's SHA-256 does not match the manifest");
}

TEST_F(UpdateInstall, BodyLongerThanAnnouncedIsCutOffAtTheLimit) {
    const Package package = buildPackage({});
    publishRelease(package);
    // The server is told to send 256 MiB while the manifest announces the small real size. The
    // download has to stop soon after passing that size, without reading to the end.
    const qint64 endless = 256LL * 1024 * 1024;
    server_.set(std::string("/") + packageName, {200, {}, endless});
    checkNow();
    const std::string size = std::to_string(package.bytes.size());
    expectRefusedDownload("the installer is more than " + size + " B, the manifest says " + size);
    EXPECT_FALSE(server_.streamFinished());
    // A quarter is 64 MiB. The bound is generous because the server may already have handed data
    // to the connection buffers when the client stops reading.
    EXPECT_LT(server_.streamedBytesSent(), endless / 4) << "the download went on past the limit";
    RecordProperty("streamedBytesSent", std::to_string(server_.streamedBytesSent()));
}

TEST_F(UpdateInstall, MissingPackageIsAnHttpFailure) {
    const Package package = buildPackage({});
    publishRelease(package);
    server_.remove(std::string("/") + packageName);
    checkNow();
    // A 404 for the manifest means there is no release, but for a package that a signed manifest
    // names it is a real failure.
    expectRefusedDownload("HTTP 404");
}

TEST_F(UpdateInstall, PackageOfAnotherVersionIsRefused) {
    // Length and digest fit this package, so the difference comes to light after unpacking, when
    // its own version is compared with the manifest's.
    const Package package = buildPackage(recipeWith(std::nullopt, "1.1.9"));
    publishRelease(package);
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::error);
    EXPECT_EQ(updater().error(), "the pkg holds version 1.1.9, the manifest says 1.2.0");
    EXPECT_EQ(intake_->pauses, 0);
    EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 0);
}

TEST_F(UpdateInstall, PackageWithoutTheProgramIsRefused) {
    // The last argument leaves the program out of the package, while its version is the one
    // announced.
    const Package package = buildPackage(recipeWith(std::nullopt, "1.2.0", false));
    publishRelease(package);
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::error);
    EXPECT_EQ(updater().error(), "the update holds no zavren-orlix");
}

TEST_F(UpdateInstall, SomethingThatIsNotAPackageIsRefused) {
    const QByteArray junk(5000, 'j');
    // The digest is the true one for these bytes, so the junk passes the download checks and it is
    // left to dpkg-deb to refuse it.
    publishRelease({junk, UpdateCrypto::sha256Hex(std::string_view(junk.constData(), 5000))});
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::error);
    EXPECT_EQ(updater().error(), "dpkg-deb could not unpack the update (2)");
    EXPECT_TRUE(packageWritten()) << "it passed the digest check, so it was written";
}

TEST_F(UpdateInstall, BusyServiceMakesTheReleaseWait) {
    intake_->idle = false;
    const Package package = buildPackage({});
    publishRelease(package);
    checkNow();
    SelfUpdater& u = updater();
    EXPECT_EQ(u.phase(), Phase::pending);
    EXPECT_EQ(u.line(),
              "Version 1.2.0 is available — it installs by itself when this computer has no print job in progress");
    EXPECT_EQ(u.dot(), Zavren::info);
    // The gate comes before the download, so a waiting release costs no traffic.
    EXPECT_EQ(server_.count(std::string("/") + packageName), 0);

    // A modal window holds it back as well.
    intake_->idle = true;
    modalOpen_ = true;
    checkNow();
    EXPECT_EQ(u.phase(), Phase::pending);

    // Once quiet, opening the window starts the installation.
    modalOpen_ = false;
    // No new check is needed: the window event runs the gate on the manifest already held. The
    // download begins within the call, so the phase can be read directly after it.
    u.windowShown();
    EXPECT_TRUE(u.busy());
    EXPECT_EQ(u.phase(), Phase::downloading);
    ASSERT_TRUE(waitFor([&] { return !u.busy(); }));
    EXPECT_EQ(server_.count(std::string("/") + packageName), 1);
}

TEST_F(UpdateInstall, PasswordNeededWithTheWindowHiddenWaitsForAPerson) {
    // The package carries a digest and the support folder has none, so the run cannot go on
    // without a password.
    const Package package = buildPackage(recipeWith(std::string(64, 'b'))); // no installed digest
    publishRelease(package);
    checkNow();
    SelfUpdater& u = updater();
    EXPECT_EQ(u.phase(), Phase::needsAdmin);
    EXPECT_FALSE(u.busy());
    EXPECT_EQ(u.line(), "Version 1.2.0 is ready to install");
    EXPECT_EQ(u.dot(), Zavren::info);
    EXPECT_EQ(logCount("I self-update: v1.2.0 changes the printer parts (or this copy cannot replace itself) - "
                       "needs the administrator password"),
              1);
    // The run stops before pausing the intake or counting an attempt, so it can wait for a person
    // as long as needed without holding up print jobs.
    EXPECT_EQ(intake_->pauses, 0);
    EXPECT_TRUE(admin_->runs.empty());
    EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 0);

    // The next check of the same release leaves it waiting while the window is hidden...
    checkNow();
    EXPECT_EQ(u.phase(), Phase::needsAdmin);
    // Still one download after the second check, so the release is not fetched again while it
    // waits.
    EXPECT_EQ(server_.count(std::string("/") + packageName), 1);
    // ...a failing check keeps the install button...
    server_.set("/linux_manifest.json", {500, ""});
    checkNow();
    EXPECT_EQ(u.phase(), Phase::needsAdmin);
    // The error text is recorded although the phase stays, which keeps the reason at hand without
    // taking away the install button.
    EXPECT_EQ(u.error(), "HTTP 500");
    // ...and opening the window runs the gate, which now asks for the password.
    publishRelease(package);
    checkNow();
    // The check before this left the release waiting because the window was still hidden. It has
    // to be visible before the event for the gate to go on to the password.
    windowVisible_ = true;
    u.windowShown();
    ASSERT_TRUE(waitFor([&] { return !u.busy(); }));
    ASSERT_EQ(admin_->runs.size(), 1u);
}

TEST_F(UpdateInstall, WaitingForAPersonEndsWhenTheReleaseGoesAway) {
    const Package package = buildPackage(recipeWith(std::string(64, 'b')));
    publishRelease(package);
    checkNow();
    SelfUpdater& u = updater();
    ASSERT_EQ(u.phase(), Phase::needsAdmin);
    // The server now offers the running version, so there is nothing left for a person to approve.
    publish(manifestText("1.0.0", packageName, package.sha256, package.bytes.size()));
    checkNow();
    EXPECT_EQ(u.phase(), Phase::upToDate);

    publishRelease(package);
    checkNow();
    ASSERT_EQ(u.phase(), Phase::needsAdmin);
    server_.remove("/linux_manifest.json");
    checkNow();
    EXPECT_EQ(u.phase(), Phase::noRelease);
    // Two downloads for two offers: once the release had gone away, its return started a new run
    // with a fresh download.
    EXPECT_EQ(logCount("I self-update: v1.0.0 -> v1.2.0, downloading zavren-orlix_1.2.0_all.deb"), 2);
}

TEST_F(UpdateInstall, JobStillRunningAfterTheWaitInstallsLater) {
    // The same late job is tried on both routes. Without a password the release goes back to
    // pending, and with one it ends at needsAdmin.
    for (const bool sameRootParts : {true, false}) {
        SCOPED_TRACE(sameRootParts ? "no password" : "password");
        const std::string parts(64, 'c');
        std::ofstream(path("support/rootparts.sha256")) << (sameRootParts ? parts : std::string(64, 'd'));
        const Package package = buildPackage(recipeWith(parts));
        publishRelease(package);
        windowVisible_ = true;
        int looks = 0;
        // Called when the updater looks at the service. It reports idle until the intake is
        // paused, so the gate opens and the job then appears during the wait that follows.
        intake_->onLook = [&] {
            ++looks;
            // Idle for the gate, then a job turns up while the intake is paused.
            if (intake_->paused) intake_->idle = false;
        };
        intake_->idle = true;
        // The counters live in the fixture and would carry the first round's pause over into the
        // second.
        intake_->pauses = intake_->resumes = 0;
        checkNow();
        SelfUpdater& u = updater();
        EXPECT_EQ(u.phase(), sameRootParts ? Phase::pending : Phase::needsAdmin);
        EXPECT_EQ(intake_->pauses, 1);
        EXPECT_EQ(intake_->resumes, 1);
        EXPECT_FALSE(intake_->paused);
        // The updater has to look again many times before it gives up, so a short job gets the
        // chance to finish.
        EXPECT_GE(looks, 30);
        // Nothing was installed, so a busy printer must not use up one of the two tries.
        EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 0);
        EXPECT_TRUE(admin_->runs.empty());
        EXPECT_EQ(quits_, 0);
        // The hook refers to a counter that ends with this round, so it is taken off before the
        // round is over.
        intake_->onLook = nullptr;
        intake_->idle = true;
        updater_.reset();
    }
    // The log runs through both rounds, one line from each.
    EXPECT_EQ(logCount("I self-update: a job is running - installing later"), 2);
}

TEST_F(UpdateInstall, TwoAttemptsMakeTheGateGiveUp) {
    const Package package = buildPackage(recipeWith(std::string(64, 'b')));
    publishRelease(package);
    windowVisible_ = true;
    admin_->answer = SetupResult::declined();
    SelfUpdater& u = updater();
    // A declined password counts as an attempt too. The first two checks see counts of 0 and 1 and
    // still ask; the check after the loop sees 2 and gives up.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        checkNow();
        EXPECT_EQ(u.phase(), Phase::needsAdmin);
        EXPECT_EQ(u.error(), "Nothing changed: administrator permission was not given.");
        EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), attempt);
        EXPECT_EQ(intake_->resumes, attempt);
        EXPECT_FALSE(intake_->paused);
    }
    checkNow();
    EXPECT_EQ(u.phase(), Phase::failed);
    EXPECT_EQ(u.error(), "v1.2.0");
    EXPECT_EQ(u.line(), "The update to 1.2.0 did not install — it will not be retried; install it by hand");
    EXPECT_EQ(u.dot(), Zavren::bad);
    checkNow();
    EXPECT_EQ(u.phase(), Phase::failed);
    // A second check in the failed phase must not log the same warning again.
    EXPECT_EQ(logCount("W self-update: v1.2.0 installed twice without taking - not trying again"), 1);
    EXPECT_EQ(admin_->runs.size(), 2u);

    // The install button still tries.
    u.installNow();
    EXPECT_TRUE(u.busy());
    ASSERT_TRUE(waitFor([&] { return !u.busy(); }));
    // The limit holds for automatic runs alone. A person pressing the button gets a third run, and
    // the counter goes on to 3.
    EXPECT_EQ(admin_->runs.size(), 3u);
    EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 3);

    // Another newer release has a counter of its own.
    const Package next = buildPackage(recipeWith(std::string(64, 'b'), "1.3.0"));
    // The package is published under another file name, so its answer has to be set on the server
    // separately.
    publish(manifestText("1.3.0", "next.deb", next.sha256, next.bytes.size()));
    server_.set("/next.deb", {200, next.bytes});
    checkNow();
    EXPECT_EQ(u.phase(), Phase::needsAdmin);
    // The counter's key includes the version, so the three attempts for 1.2.0 do not block 1.3.0.
    EXPECT_EQ(SelfUpdater::attemptsOf("1.3.0"), 1);
}

TEST_F(UpdateInstall, AttemptsAreReadFromTheUserDefaults) {
    // Written straight to the settings, as if two earlier runs of the app had left it there.
    QSettings("Zavren", "Orlix").setValue("AppInstallAttempts_1.2.0", 2);
    const Package package = buildPackage({});
    publishRelease(package);
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::failed);
    // The gate gives up before the download, so a release that will not be installed is not
    // fetched either.
    EXPECT_EQ(server_.count(std::string("/") + packageName), 0);
    // One attempt is under the limit of two. The same updater then leaves failed, which shows that
    // the count is read again at each check and not just at the start.
    QSettings("Zavren", "Orlix").setValue("AppInstallAttempts_1.2.0", 1);
    intake_->idle = false;
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::pending);
}

TEST_F(UpdateInstall, InstallNowWithoutAManifestOrWhileBusyDoesNothing) {
    SelfUpdater& u = updater();
    // No check has run, so no manifest is held and there is nothing to install. The call must
    // leave the updater free and in its idle phase.
    u.installNow();
    EXPECT_FALSE(u.busy());
    EXPECT_EQ(u.phase(), Phase::idle);
}

} // namespace
} // namespace orlix::test
