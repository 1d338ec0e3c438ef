// What every updater test needs: a scratch folder laid out like an installation, a key pair, signed
// manifests and .deb packages made on the spot, a local server, a print intake and an administrator
// shell that the test controls, and a way to let the event loop run until something happened.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include "App/Update/SelfUpdater.hpp"
#include "TestServer.hpp"

namespace orlix::test {

// The print service as the updater sees it.
struct FakeIntake : PrintIntake {
    bool idle = true;
    bool paused = false;
    int pauses = 0;
    int resumes = 0;
    std::function<void()> onLook; // called at every isIdle
    void pauseIntake() override {
        paused = true;
        ++pauses;
    }
    void resumeIntake() override {
        paused = false;
        ++resumes;
    }
    bool isIdle() const override {
        if (onLook) onLook();
        return idle;
    }
};

// The administrator shell: records each run and answers as told (or runs the real one).
struct FakeAdmin {
    std::vector<std::vector<std::string>> runs;
    std::optional<SetupResult> answer = SetupResult::done(); // none: the real administrator run
    std::function<void()> onRun;
};

struct Package {
    QByteArray bytes;
    std::string sha256;
};

struct PackageRecipe {
    std::string version = "1.2.0";
    bool withProgram = true;
    std::string programText = "#!/bin/sh\necho \"new $*\" > \"$(dirname \"$0\")/launched\"\n";
    std::optional<std::string> rootParts; // the package's rootparts.sha256, none: no such file
};

inline PackageRecipe recipeWith(std::optional<std::string> rootParts, std::string version = "1.2.0",
                                bool withProgram = true) {
    PackageRecipe recipe;
    recipe.rootParts = std::move(rootParts);
    recipe.version = std::move(version);
    recipe.withProgram = withProgram;
    return recipe;
}

class UpdateFixture : public testing::Test {
protected:
    static constexpr const char* newVersion = "1.2.0";
    static constexpr const char* packageName = "zavren-orlix_1.2.0_all.deb";

    void SetUp() override;
    void TearDown() override;
    static void endScriptsIn(const std::string& folder);

    std::string path(const std::string& relative) const;
    SelfUpdaterConfig config();
    SelfUpdater& updater(); // made on first use from config()

    // A manifest text (signed later), and the signature of any bytes under the test key.
    static QByteArray manifestText(const std::string& version, const std::string& file, const std::string& sha256,
                                   int64_t size, const std::string& product = "ORLIX-LINUX");
    static QByteArray sign(const QByteArray& bytes);
    static std::string publicKeyHex();
    Package buildPackage(const PackageRecipe& recipe);

    // Serves `manifest` with a good signature, and the package under its file name.
    void publish(const QByteArray& manifest);
    void publishRelease(const Package& package, int64_t announcedSize = -1);

    // Lets the event loop run until `done` holds (or a few seconds passed); answers `done`.
    static bool waitFor(const std::function<bool()>& done, int milliseconds = 30000);
    // Runs one check to its end.
    void checkNow();
    // Log lines of the updater written since SetUp.
    std::vector<std::string> logLines() const;
    int logCount(const std::string& line) const;
    std::string installedText() const;
    std::string launched() const;
    // The stand-in program has written its whole line (the shell creates the file before it writes).
    bool hasLaunched() const;

    std::unique_ptr<QTemporaryDir> dir_;
    TestServer server_;
    std::shared_ptr<FakeIntake> intake_ = std::make_shared<FakeIntake>();
    std::shared_ptr<FakeAdmin> admin_ = std::make_shared<FakeAdmin>();
    bool modalOpen_ = false;
    bool windowVisible_ = false;
    int quits_ = 0;
    std::string runningPath_;
    std::string helperPath_;
    std::chrono::system_clock::time_point now_;
    std::function<void(SelfUpdaterConfig&)> adjust_;
    std::unique_ptr<SelfUpdater> updater_;
    size_t logStart_ = 0;
    // A process number that no process has, for the scripts to wait on: they then go ahead at once.
    // Not the number of a process that has ended: the system gives numbers out again (every few minutes
    // on a busy machine with the default limit of 32768), so a script could find another process under
    // it and wait for that one instead. Linux gives out numbers below its pid_max, at most 2^22.
    static constexpr int64_t noProcess = 4'194'304;
};

} // namespace orlix::test
