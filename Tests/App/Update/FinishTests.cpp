// The last stage of a run: the per-user swap by rename with its rollback, and the root install through
// the administrator run of the update root helper (checked up to the point of installing), with the
// restart that follows.
#include "UpdateFixture.hpp"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include "App/Theme/Zavren.hpp"
#include "App/Update/UpdatePackage.hpp"

namespace orlix::test {
namespace {

using Phase = SelfUpdater::Phase;

// Takes releases through their last stage and follows what happens to the installed program. If
// the root parts digest in the support folder equals the one in the package and the program can be
// replaced, a script swaps it by rename; otherwise the run needs the administrator and hands its
// files to the root helper. The installed digest, file ownership and window state must be arranged
// before checkNow(), because the run decides from them. Small shell programs stand in for the app
// and write their name and arguments to a file, which shows which copy was started and how. The
// digest here is 2 + 62 = 64 characters long.
const std::string rootParts = "5f" + std::string(62, '3');

class UpdateFinish : public UpdateFixture {
protected:
    // Writes a trailing newline, while other tests write the digest without one. Both forms lead
    // to an install without a password, so the reader has to ignore the line end.
    void sameRootParts() { std::ofstream(path("support/rootparts.sha256")) << rootParts << "\n"; }
    std::string packagePath() const { return path("cache/update/") + packageName; }
    // Gives a fixed text for a file that cannot be opened, so a comparison fails with a readable
    // message.
    static std::string readBytes(const std::string& file) {
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly)) return "(none)";
        return f.readAll().toStdString();
    }
};

// Follows the whole route without a password: equal digests, an own program in a writable folder
// and a hidden window.
TEST_F(UpdateFinish, PerUserInstallSwapsByRenameAndRestarts) {
    sameRootParts();
    const Package package = buildPackage(recipeWith(rootParts));
    publishRelease(package);
    SelfUpdater& u = updater();
    checkNow();
    EXPECT_EQ(u.phase(), Phase::installing);
    EXPECT_TRUE(u.busy()) << "busy until the process ends";
    EXPECT_EQ(u.line(), "A required app update (v1.2.0) is being installed automatically — please wait...");
    EXPECT_EQ(u.dot(), Zavren::info);
    // The attempt is counted before the swap has been seen to work, so a release that does not
    // take still uses up one of its tries.
    EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 1);
    EXPECT_EQ(intake_->pauses, 1);
    EXPECT_EQ(intake_->resumes, 0) << "the intake stays paused: the process is about to end";
    EXPECT_TRUE(admin_->runs.empty());
    EXPECT_EQ(logCount("I self-update: replacing the app with v1.2.0 (no password needed)"), 1);
    // The quit is just counted here and the test process lives on, so the updater can still be
    // examined after it.
    ASSERT_TRUE(waitFor([&] { return quits_ == 1; }));

    // The script (its process to wait for has already ended) swapped the program and started it.
    ASSERT_TRUE(waitFor([&] { return hasLaunched(); }));
    // The window was hidden, so the new copy is started with --tray.
    EXPECT_EQ(launched(), "new --tray\n");
    EXPECT_EQ(installedText(), PackageRecipe{}.programText);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path("bin/zavren-orlix"))).isExecutable());
    // Neither the staged copy nor the old one set aside may remain next to the program after a
    // good swap.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(UpdatePackage::stagedPath(path("bin/zavren-orlix")))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(UpdatePackage::asidePath(path("bin/zavren-orlix")))));
    // Checks and the gate do nothing meanwhile.
    const size_t requests = server_.requests().size();
    // The updater is still busy at this point, so a check, the install button and the window event
    // must all pass without a new request.
    u.check();
    u.installNow();
    u.windowShown();
    EXPECT_EQ(server_.requests().size(), requests);
}

TEST_F(UpdateFinish, WindowShownRestartsWithInstalled) {
    sameRootParts();
    publishRelease(buildPackage(recipeWith(rootParts)));
    // Must be set before the check, since the run picks the restart argument from it: --installed
    // for a visible window, --tray for a hidden one.
    windowVisible_ = true;
    checkNow();
    ASSERT_TRUE(waitFor([&] { return hasLaunched(); }));
    EXPECT_EQ(launched(), "new --installed\n");
}

TEST_F(UpdateFinish, SwapScriptText) {
    // The apostrophe tests the quoting. Inside single quotes the shell has no escape, so the quote
    // is closed, an escaped apostrophe added and the quote opened again: o'neil becomes o'\''neil.
    const std::string a = "/home/o'neil/bin/zavren-orlix";
    // The script waits while kill -0, which sends no signal, still finds the process. It then
    // moves the program to .old and the staged .new into its place, or moves .old back if that
    // fails. The start line stands outside both conditions, so the app comes back whichever way
    // the renames went.
    EXPECT_EQ(UpdatePackage::swapScript(4242, a, true),
              "#!/bin/sh\n"
              "while /bin/kill -0 4242 2>/dev/null; do /bin/sleep 0.2; done\n"
              "/bin/rm -rf '/home/o'\\''neil/bin/.zavren-orlix.old'\n"
              "if /bin/mv '/home/o'\\''neil/bin/zavren-orlix' '/home/o'\\''neil/bin/.zavren-orlix.old'; then\n"
              "    if /bin/mv '/home/o'\\''neil/bin/.zavren-orlix.new' '/home/o'\\''neil/bin/zavren-orlix'; then "
              "/bin/rm -rf '/home/o'\\''neil/bin/.zavren-orlix.old'; else /bin/mv "
              "'/home/o'\\''neil/bin/.zavren-orlix.old' '/home/o'\\''neil/bin/zavren-orlix'; fi\n"
              "fi\n"
              "'/home/o'\\''neil/bin/zavren-orlix' --tray >/dev/null 2>&1 &");
    // After a root install there is nothing to rename, so this script just waits and starts the
    // program. The closing ampersand lets the shell end without waiting for the app.
    EXPECT_EQ(UpdatePackage::restartScript(7, a, false),
              "#!/bin/sh\n"
              "while /bin/kill -0 7 2>/dev/null; do /bin/sleep 0.2; done\n"
              "'/home/o'\\''neil/bin/zavren-orlix' --installed >/dev/null 2>&1 &");
}

TEST_F(UpdateFinish, SwapThatCannotPlaceTheNewCopyPutsTheOldOneBack) {
    // No staged copy: the second rename fails.
    const std::string a = path("bin/zavren-orlix");
    const std::string before = installedText();
    QProcess sh;
    // The first rename moves the program aside, the second finds no staged file and fails, and the
    // else branch moves the old copy back.
    sh.start("/bin/sh", {"-c", QString::fromStdString(UpdatePackage::swapScript(noProcess, a, true))});
    ASSERT_TRUE(sh.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return hasLaunched(); }));
    EXPECT_EQ(installedText(), before);
    // The old copy is also started again, so a failed swap does not leave the user without the
    // app.
    EXPECT_EQ(launched(), "old --tray\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(UpdatePackage::asidePath(a))));
}

TEST_F(UpdateFinish, SwapWaitsForTheProcessToEnd) {
    const std::string a = path("bin/zavren-orlix");
    QFile staged(QString::fromStdString(UpdatePackage::stagedPath(a)));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    // The staged program writes its name and arguments next to itself, so the result lands in the
    // bin folder once it has been moved there.
    staged.write("#!/bin/sh\necho \"staged $*\" > \"$(dirname \"$0\")/launched\"\n");
    staged.close();
    // The script runs the program directly, and a newly written file has no execute permission of
    // its own.
    staged.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A process that runs until the test ends it, however slowly the machine goes meanwhile.
    QProcess sleeper;
    sleeper.start("/bin/sleep", {"60"});
    ASSERT_TRUE(sleeper.waitForStarted());
    // No updater has run in this test, so the folder for the script has to be made first.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("cache"))));
    // A false result means the script was started.
    ASSERT_FALSE(
        UpdatePackage::startScript(path("cache/swap.sh"), UpdatePackage::swapScript(sleeper.processId(), a, false)));
    // 300 ms is longer than the script's 0.2 s pause, so it has had time to look at the process
    // more than once.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(launched(), "(none)") << "nothing moves while the process runs";
    EXPECT_TRUE(QFileInfo::exists(staged.fileName()));
    sleeper.kill();
    // Waiting also collects the ended child. Until then it would remain as a zombie, which kill -0
    // still finds, and the script would go on waiting.
    ASSERT_TRUE(sleeper.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return hasLaunched(); }));
    EXPECT_EQ(launched(), "staged --installed\n");
}

TEST_F(UpdateFinish, CanReplaceOnlyOwnProgramInAWritableFolder) {
    const std::string a = path("bin/zavren-orlix");
    EXPECT_TRUE(UpdatePackage::canReplaceApp(a));
    EXPECT_FALSE(UpdatePackage::canReplaceApp(path("bin/missing")));
    // Root is not held back by folder permissions, so the refusal is provoked by giving the
    // program to another owner. An ordinary user cannot do that and takes the write permission off
    // the folder instead.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(a.c_str(), 12345, 12345), 0);
        EXPECT_FALSE(UpdatePackage::canReplaceApp(a));
    } else {
        // The permission is restored afterwards, because files in a folder without write
        // permission cannot be removed.
        ASSERT_EQ(::chmod(path("bin").c_str(), 0555), 0);
        EXPECT_FALSE(UpdatePackage::canReplaceApp(a));
        ::chmod(path("bin").c_str(), 0755);
    }
}

TEST_F(UpdateFinish, ProgramOfAnotherOwnerNeedsThePassword) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the program away";
    // The digests match, so the foreign owner alone is the reason for needing the password.
    sameRootParts();
    ASSERT_EQ(::chown(path("bin/zavren-orlix").c_str(), 12345, 12345), 0);
    publishRelease(buildPackage(recipeWith(rootParts)));
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::needsAdmin);
    EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateFinish, DigestsThatDifferOrAreMissingNeedThePassword) {
    struct Case {
        std::optional<std::string> installed;
        std::optional<std::string> incoming;
    };
    // The cases are no installed digest, no digest in the package, and two that differ in their
    // second character (5f and 5e). A missing digest counts as a difference, so the doubt goes to
    // the administrator route.
    for (const Case& c :
         {Case{std::nullopt, rootParts}, Case{rootParts, std::nullopt}, Case{rootParts, "5e" + std::string(62, '3')}}) {
        // Removed each time, or the first case could find a digest that was already there and the
        // second would not write its own to a clean place.
        QFile::remove(QString::fromStdString(path("support/rootparts.sha256")));
        // The stream is a temporary that closes at the end of the statement, so the digest is on
        // disk before the check reads it.
        if (c.installed) std::ofstream(path("support/rootparts.sha256")) << *c.installed;
        publishRelease(buildPackage(recipeWith(c.incoming)));
        checkNow();
        EXPECT_EQ(updater().phase(), Phase::needsAdmin);
        // The same version is published for each case, so a new updater is needed to start without
        // the held manifest and the waiting phase.
        updater_.reset();
    }
    EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateFinish, SupportFolderComesFromTheEnvironmentWhenSet) {
    std::ofstream(path("other-support.sha256")); // unrelated file
    QDir().mkpath(QString::fromStdString(path("env-support")));
    // The digest is written to this folder alone. Reaching installing therefore shows that the run
    // read it from here.
    std::ofstream(path("env-support/rootparts.sha256")) << rootParts;
    qputenv("ORLIX_SUPPORT_DIR", QByteArray::fromStdString(path("env-support")));
    EXPECT_EQ(updater().supportDir(), path("env-support"));
    publishRelease(buildPackage(recipeWith(rootParts)));
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::installing);
    // The variable belongs to the whole test process and would otherwise redirect the tests that
    // follow.
    qunsetenv("ORLIX_SUPPORT_DIR");
}

// No installed digest is written, which sends this run to the administrator. The window is
// visible, so it goes on without waiting for a person.
TEST_F(UpdateFinish, RootInstallRunsTheHelperThenRestarts) {
    const Package package = buildPackage(recipeWith(rootParts));
    publishRelease(package);
    windowVisible_ = true;
    std::string lineWhileInstalling;
    // The installing text is gone by the time the run is over, so it is picked up from inside the
    // administrator call.
    admin_->onRun = [&] { lineWhileInstalling = updater().line(); };
    checkNow();
    SelfUpdater& u = updater();
    ASSERT_TRUE(waitFor([&] { return !u.busy(); }));
    ASSERT_EQ(admin_->runs.size(), 1u);
    // The helper is handed the package and the manifest as signed, never a digest to believe.
    const std::string manifestPath = path("cache/update/linux_manifest.json");
    EXPECT_EQ(admin_->runs[0],
              (std::vector<std::string>{helperPath_, packagePath(), manifestPath, manifestPath + ".sig"}));
    // Builds the manifest again from the same values to compare it byte for byte. Ed25519 gives
    // the same signature for the same key and text, so that file can be compared in the same way.
    const QByteArray published = manifestText(newVersion, packageName, package.sha256, package.bytes.size());
    EXPECT_EQ(readBytes(manifestPath), published.toStdString());
    EXPECT_EQ(readBytes(manifestPath + ".sig"), sign(published).toStdString());
    EXPECT_EQ(lineWhileInstalling, "A required app update (v1.2.0) is being installed automatically — please wait...");
    EXPECT_EQ(logCount(std::string("I self-update: installing ") + packageName + " with the administrator password"),
              1);
    EXPECT_EQ(quits_, 1);
    ASSERT_TRUE(waitFor([&] { return hasLaunched(); }));
    EXPECT_EQ(launched(), "old --installed\n") << "the restart starts whatever is installed now";
    // This process did not end (the test's quit does nothing): the release waits for the next check.
    EXPECT_EQ(u.phase(), Phase::pending);
    EXPECT_FALSE(u.busy());
    EXPECT_EQ(logCount("W self-update: the installer ran but this app was not restarted"), 1);
    EXPECT_EQ(intake_->resumes, 1);
    EXPECT_FALSE(intake_->paused);
    EXPECT_EQ(SelfUpdater::attemptsOf(newVersion), 1);
}

// A refusal and a failure both end at needsAdmin with the release still on offer. The intake is
// free again and the app does not quit.
TEST_F(UpdateFinish, RefusedOrFailedInstallerNeedsAPerson) {
    const Package package = buildPackage(recipeWith(rootParts));
    struct Case {
        SetupResult answer;
        std::string text;
    };
    for (const Case& c : {Case{SetupResult::declined(), "Nothing changed: administrator permission was not given."},
                          Case{SetupResult::failed("dpkg: error processing archive"), "the installer did not run"}}) {
        publishRelease(package);
        admin_->answer = c.answer;
        windowVisible_ = true;
        checkNow();
        SelfUpdater& u = updater();
        EXPECT_EQ(u.phase(), Phase::needsAdmin);
        EXPECT_EQ(u.error(), c.text);
        EXPECT_EQ(u.line(), "Version 1.2.0 is ready to install");
        EXPECT_EQ(logCount("W self-update: failed: " + c.text), 1);
        EXPECT_FALSE(intake_->paused);
        EXPECT_EQ(quits_, 0);
        updater_.reset();
        // Attempts are kept in the settings and outlive the updater, so they are cleared to let
        // the next case start from zero.
        QSettings("Zavren", "Orlix").clear();
    }
}

// The helper the run hands its files to checks them itself: the files as the run wrote them pass;
// a package or manifest changed afterwards, or a digest instead of the signed manifest, does not.
TEST_F(UpdateFinish, RootHelperChecksItsOwnCopy) {
    const Package package = buildPackage(recipeWith(rootParts));
    publishRelease(package);
    windowVisible_ = true;
    checkNow();
    ASSERT_EQ(admin_->runs.size(), 1u);
    const std::vector<std::string> argv = admin_->runs[0];
    // Runs the helper with --check-only, so it examines the files and installs nothing. Its exit
    // code tells the outcomes apart: 0 for accepted, 2 for the wrong form of arguments, 3 for a
    // signature that does not verify.
    const auto helper = [&](const std::vector<std::string>& args, std::string* err = nullptr) {
        QStringList arguments{"--check-only"};
        for (const auto& a : args) arguments << QString::fromStdString(a);
        QProcess p;
        p.start(ORLIX_UPDATE_HELPER_TESTKEY, arguments);
        p.waitForFinished(20'000);
        if (err) *err = p.readAllStandardError().toStdString();
        return p.exitCode();
    };
    // The first entry is the helper's own path. The package, the manifest and the signature follow
    // it.
    const std::vector<std::string> files(argv.begin() + 1, argv.end());
    EXPECT_EQ(helper(files), 0);
    std::string err;
    EXPECT_EQ(helper({files[0], package.sha256}, &err), 2) << "the old form: a digest the caller vouches for";
    {
        // One added space leaves the JSON valid but breaks the signature. The inner block closes
        // the file, so the change is on disk before the helper reads it.
        QFile manifest(QString::fromStdString(files[1]));
        ASSERT_TRUE(manifest.open(QIODevice::Append));
        manifest.write(" ");
    }
    EXPECT_EQ(helper(files, &err), 3);
    EXPECT_EQ(err, "zavren-orlix-update-helper: the manifest's signature does not verify\n");
}

TEST_F(UpdateFinish, RootInstallThroughTheRealAdministratorShell) {
    if (::geteuid() != 0) GTEST_SKIP() << "without root the shell asks pkexec for a password";
    // The real administrator run (Cups::Admin::runHelper) runs the helper (in its checking mode) as root, on the files the run wrote.
    admin_->answer = std::nullopt;
    publishRelease(buildPackage(recipeWith(rootParts)));
    windowVisible_ = true;
    checkNow();
    ASSERT_TRUE(waitFor([&] { return !updater().busy(); }));
    EXPECT_EQ(updater().phase(), Phase::pending) << updater().error();
    EXPECT_EQ(logCount("W self-update: the installer ran but this app was not restarted"), 1);
    EXPECT_EQ(quits_, 1);

    // A package changed after the updater checked it is refused by the helper's own check.
    updater_.reset();
    // Clears the attempt counted by the first run, so the second starts from zero.
    QSettings("Zavren", "Orlix").clear();
    // Called after the updater has checked and written the package but before the helper reads it,
    // which is the gap the helper's own check has to cover.
    admin_->onRun = [&] {
        QFile file(QString::fromStdString(packagePath()));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("tampered");
    };
    checkNow();
    ASSERT_TRUE(waitFor([&] { return !updater().busy(); }));
    EXPECT_EQ(updater().phase(), Phase::needsAdmin);
    EXPECT_EQ(updater().error(), "the installer did not run");
    // Still the one quit of the first run: a refused install must not end the app.
    EXPECT_EQ(quits_, 1);
}

} // namespace
} // namespace orlix::test
