// The scratch installation, keys, packages and event-loop helpers of the updater tests.
#include "UpdateFixture.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <mutex>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "App/Cups/Cups.hpp"
#include "App/L10n/Localisation.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Update/UpdateCrypto.hpp"
#include "TestKey.hpp"

namespace orlix::test {

namespace {

struct KeyPair {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// The tests' fixed key pair: the update helper built for the tests carries its public key.
const KeyPair& keys() {
    // Built once per process and derived from a fixed seed, so each run signs with the same pair.
    // sodium_init() returns 1 when it was already initialised, hence the test for negative values
    // only.
    static const KeyPair pair = [] {
        KeyPair k{};
        if (sodium_init() < 0) std::abort();
        crypto_sign_seed_keypair(k.publicKey, k.secretKey, reinterpret_cast<const unsigned char*>(testkey::seed));
        return k;
    }();
    return pair;
}

void writeFile(const std::string& path, const std::string& text, int mode = 0644) {
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    // The temporary stream is closed at the end of this statement. That matters for scripts: Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // Callers get "(none)" instead of an error, and hasLaunched() relies on that text to tell a
    // missing file from an empty one.
    if (!file.open(QIODevice::ReadOnly)) return "(none)";
    return file.readAll().toStdString();
}

std::mutex logLock;
std::vector<std::string> logged;

} // namespace

void UpdateFixture::SetUp() {
    // The folder name holds a space and an apostrophe, so any shell command built from these paths
    // works only if it quotes them properly. The random suffix also lets endScriptsIn() recognise
    // this test's processes.
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orlix update it's-XXXXXX");
    ASSERT_TRUE(dir_->isValid());
    // Settings saved by an earlier test would otherwise carry over into this one.
    QSettings("Zavren", "Orlix").clear();
    qputenv("ORLIX_UPDATE_URL", QByteArray::fromStdString(server_.base()));
    qunsetenv("ORLIX_SUPPORT_DIR");
    {
        std::lock_guard<std::mutex> g(logLock);
        logged.clear();
    }
    Log::setLineWritten([](const std::string& line) {
        std::lock_guard<std::mutex> g(logLock);
        logged.push_back(line);
    });

    // Started as "zavren-orlix --x", it leaves "old --x" in a file beside itself. A packaged
    // program writes "new" instead, so launched() tells which of the two ran.
    writeFile(path("bin/zavren-orlix"), "#!/bin/sh\necho \"old $*\" > \"$(dirname \"$0\")/launched\"\n", 0755);
    QDir().mkpath(QString::fromStdString(path("support")));
    runningPath_ = path("bin/zavren-orlix");
    helperPath_ = path("libexec/helper");
    // exec replaces the shell with the helper, so its exit status reaches the caller directly, and
    // "$@" passes each argument on unsplit.
    writeFile(helperPath_, std::string("#!/bin/sh\nexec '") + ORLIX_UPDATE_HELPER_TESTKEY + "' --check-only \"$@\"\n",
              0755);
    now_ = std::chrono::system_clock::from_time_t(1'700'000'000); // 22:13 UTC

    // Signal 0 sends nothing and only asks whether the process exists.
    ASSERT_NE(::kill(static_cast<pid_t>(noProcess), 0), 0);
}

void UpdateFixture::TearDown() {
    // The updater goes first because its configuration holds callbacks into this fixture. The log
    // callback is removed after it, so lines written during its destruction are still collected.
    updater_.reset();
    Log::setLineWritten(nullptr);
    // Let the scripts the test started finish before the folder goes.
    waitFor([] { return false; }, 50);
    // A script still waiting now waits on a process the test kept running; it would poll until that
    // one ends. End it with the test.
    endScriptsIn(dir_->path().toStdString());
}

void UpdateFixture::endScriptsIn(const std::string& folder) {
    // Processes come and go while we look: every read here may fail, and a failure only means "not ours".
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only the all-digit entries of /proc are processes; this also keeps std::stol from
        // throwing on names such as "self".
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        const int fd = ::open((it->path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string cmdline;
        char buffer[4096];
        // The arguments are separated by zero bytes, so the length is passed to append(); the
        // search below then covers all of them and not just the first.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) cmdline.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        if (cmdline.find(folder) != std::string::npos) ::kill(pid, SIGKILL);
    }
}

std::string UpdateFixture::path(const std::string& relative) const {
    return dir_->path().toStdString() + "/" + relative;
}

// Paths and the intake are copied when this runs, so a test must set runningPath_, helperPath_ and
// adjust_ before its first updater() call. modalOpen_, quits_ and now_ are reached through
// callbacks and may change at any time.
SelfUpdaterConfig UpdateFixture::config() {
    SelfUpdaterConfig c = SelfUpdaterConfig::standard();
    c.installedPath = path("bin/zavren-orlix");
    c.runningPath = runningPath_;
    c.packagedAppPath = "/usr/bin/zavren-orlix";
    c.packagedSupportDir = "/usr/share/zavren-orlix";
    c.defaultSupportDir = path("support");
    c.helperPath = helperPath_;
    c.work = path("cache/update");
    c.currentVersion = "1.0.0";
    c.defaultBase = "http://127.0.0.1:1/unused/";
    c.publicKeyHex = publicKeyHex();
    c.pid = noProcess;
    c.timing.firstCheck = std::chrono::milliseconds(5);
    // Twice the default limit of waitFor(), so a repeat does not fall due within a single default
    // wait.
    c.timing.repeatCheck = std::chrono::milliseconds(60'000);
    c.timing.requestTimeout = std::chrono::milliseconds(3000);
    c.timing.quietTry = std::chrono::milliseconds(1);
    c.timing.beforeQuit = std::chrono::milliseconds(1);
    c.timing.afterInstaller = std::chrono::milliseconds(20);
    c.intake = intake_;
    c.modalOpen = [this] { return modalOpen_; };
    c.quit = [this] { ++quits_; };
    c.now = [this] { return now_; };
    // English whatever the machine's language, and the time of day in UTC.
    c.texts.t = [](std::string_view key) { return std::string(Localisation::find("en", key).value_or(key)); };
    c.texts.time = [](std::chrono::system_clock::time_point at) {
        const std::time_t t = std::chrono::system_clock::to_time_t(at);
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
        return std::string(text);
    };
    const auto admin = admin_;
    // Taken before c.admin is replaced; the wrapper needs it to reach the real run when the test
    // sets no answer.
    const auto real = c.admin;
    c.admin = [admin, real](const std::vector<std::string>& commands, std::function<void(SetupResult)> done) {
        admin->runs.push_back(commands);
        if (admin->onRun) admin->onRun();
        if (!admin->answer) return real(commands, std::move(done));
        // Read after onRun, so that hook can still change the answer for this very run.
        const SetupResult answer = *admin->answer;
        // Queued, so done runs from the event loop after the admin call has returned, as with a
        // real asynchronous run, and not inside the caller's own frame.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, answer] { done(answer); }, Qt::QueuedConnection);
    };
    // Applied last, so a test's changes win over everything set above.
    if (adjust_) adjust_(c);
    return c;
}

SelfUpdater& UpdateFixture::updater() {
    if (!updater_) {
        updater_ = std::make_unique<SelfUpdater>(config());
        updater_->setWindowVisible([this] { return windowVisible_; });
    }
    return *updater_;
}

QByteArray UpdateFixture::manifestText(const std::string& version, const std::string& file, const std::string& sha256,
                                       int64_t size, const std::string& product) {
    const nlohmann::json fields{{"product", product}, {"version", version}, {"file", file},
                                {"sha256", sha256},   {"size", size},       {"notes", "test release"}};
    return QByteArray::fromStdString(fields.dump(2));
}

QByteArray UpdateFixture::sign(const QByteArray& bytes) {
    // A detached signature has a fixed length, which is why the length output below can be null.
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                         keys().secretKey);
    return signature;
}

std::string UpdateFixture::publicKeyHex() {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : keys().publicKey) {
        // High half first: the byte 0xa7 becomes "a7".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

Package UpdateFixture::buildPackage(const PackageRecipe& recipe) {
    // Counts across all tests in the process, so each package gets a folder and a .deb name of its
    // own, even with the same recipe.
    static int serial = 0;
    const std::string root = path("pkg" + std::to_string(++serial));
    writeFile(root + "/DEBIAN/control",
              "Package: zavren-orlix\nVersion: " + recipe.version +
                  "\nArchitecture: all\nMaintainer: Test <test@example.invalid>\n"
                  "Description: updater test package\n");
    if (recipe.withProgram) writeFile(root + "/usr/bin/zavren-orlix", recipe.programText, 0755);
    else writeFile(root + "/usr/share/doc/zavren-orlix/README", "no program\n");
    if (recipe.rootParts) writeFile(root + "/usr/share/zavren-orlix/rootparts.sha256", *recipe.rootParts);
    const std::string out = root + ".deb";
    QProcess build;
    // --root-owner-group records the files as owned by root, so the build needs no root rights.
    build.start("/usr/bin/dpkg-deb",
                {"--root-owner-group", "-Zgzip", "--build", QString::fromStdString(root), QString::fromStdString(out)});
    build.waitForFinished(30'000);
    // EXPECT rather than ASSERT, because ASSERT can only leave functions that return void.
    EXPECT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
    const QByteArray bytes = QByteArray::fromStdString(readFile(out));
    return {bytes, UpdateCrypto::sha256Hex(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))};
}

// The signature covers exactly the bytes served. To serve a bad one, replace either path on
// server_ after this call.
void UpdateFixture::publish(const QByteArray& manifest) {
    server_.set("/linux_manifest.json", {200, manifest});
    server_.set("/linux_manifest.json.sig", {200, sign(manifest)});
}

void UpdateFixture::publishRelease(const Package& package, int64_t announcedSize) {
    // Any announced size from 0 up goes into the manifest as it is, so a test can make it disagree
    // with the real package. The manifest's version is newVersion, whatever the recipe said.
    const int64_t size = announcedSize >= 0 ? announcedSize : package.bytes.size();
    publish(manifestText(newVersion, packageName, package.sha256, size));
    server_.set(std::string("/") + packageName, {200, package.bytes});
}

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of 0. It runs again on each pass and must tolerate that.
bool UpdateFixture::waitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void UpdateFixture::checkNow() {
    SelfUpdater& u = updater();
    const auto started = u.lastCheck();
    // The clock stands still unless moved. Without this step a second check could end with the
    // same lastCheck() value, and the wait below would not notice it.
    now_ += std::chrono::seconds(60);
    u.check();
    ASSERT_TRUE(waitFor([&] { return u.lastCheck() != started; })) << "the check never ended";
    // A run the check started goes on until it ends.
    // (A swap keeps it busy until the process ends; the test's quit leaves it running.)
    ASSERT_TRUE(waitFor([&] { return !u.busy() || (u.phase() == SelfUpdater::Phase::installing && quits_ > 0); }))
        << "the run never ended";
}

std::vector<std::string> UpdateFixture::logLines() const {
    std::lock_guard<std::mutex> g(logLock);
    return logged;
}

int UpdateFixture::logCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : logLines()) {
        // Compares only the end of each line, so a prefix added by the log does not matter. The
        // size test comes first because the subtraction would wrap around for shorter lines.
        if (l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0) ++n;
    }
    return n;
}

std::string UpdateFixture::installedText() const { return readFile(path("bin/zavren-orlix")); }

std::string UpdateFixture::launched() const { return readFile(path("bin/launched")); }

bool UpdateFixture::hasLaunched() const {
    const std::string text = launched();
    // The closing newline shows that echo has finished, so the text can be compared without
    // catching a half-written line.
    return text != "(none)" && !text.empty() && text.back() == '\n';
}

} // namespace orlix::test
