// The update helper as a program, built with the tests' key (version 1.1.0 taken as installed), on
// .deb packages and signed manifests made here: it takes only the package the signed manifest names,
// of this product and of a newer version, trusting none of what its caller hands it; and the
// installed build, whose key is not the tests', takes none of them.
#include "App/Cups/Subprocess.hpp"
#include "App/Helpers/UpdateHelper.hpp"
#include "OrlixCore/Update/UpdateCrypto.hpp"
#include "TestKey.hpp"
#include "Tests/Support/TestFolder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {
namespace {

namespace fs = std::filesystem;

// Each test passes data along one chain: package() builds a .deb, manifestFor() describes it,
// sign() signs those exact bytes, files() writes them to disk, and checkOnly() or helper() runs
// the program on the three paths. The steps are separate so that a test can break one link and
// leave the others valid. The exit status tells the outcomes apart: 0 for accepted, 3 for a
// refused package or manifest, 2 for bad arguments or files, 1 for a failed apt-get. The last test
// calls UpdateHelper::run inside the test process instead, so that it can swap apt-get and the
// work folder.
struct Keys {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// The seed makes the pair the same on every run, so the secret key here matches the public key
// built into the test helper. Libsodium reads exactly 32 bytes of the seed; the array's closing
// zero is not part of it.
Keys testKeys() {
    Keys k{};
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls from several tests are fine.
    if (sodium_init() < 0) std::abort();
    crypto_sign_seed_keypair(k.publicKey, k.secretKey, reinterpret_cast<const unsigned char*>(testkey::seed));
    return k;
}

// A fresh random pair on each call: its signatures are well formed and valid, but for a key the
// helper does not hold.
Keys otherKeys() {
    Keys k{};
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(k.publicKey, k.secretKey);
    return k;
}

// Binary mode and a whole-buffer copy keep each byte, which the digest and size in the manifest
// depend on.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest makes a new fixture object for each test, so the fixed file names used below are
// reused only within a single test.
class UpdateHelperTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = folder_.path(); }

    // A .deb of `name` at `version` holding a stand-in program; its path.
    std::string package(const std::string& name, const std::string& version) {
        // The folder name carries both name and version, so one test can hold several packages at
        // once: "zavren-orlix" at "1.2.0" becomes pkg-zavren-orlix-1.2.0 and, beside it,
        // pkg-zavren-orlix-1.2.0.deb. Asking twice for the same pair writes over the first.
        const fs::path root = dir_ / ("pkg-" + name + "-" + version);
        fs::create_directories(root / "DEBIAN");
        fs::create_directories(root / "usr/bin");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before dpkg-deb reads it.
        std::ofstream(root / "DEBIAN/control") << "Package: " << name << "\nVersion: " << version
                                               << "\nArchitecture: all\nMaintainer: Test <test@example.invalid>\n"
                                                  "Description: update helper test package\n";
        std::ofstream(root / "usr/bin/zavren-orlix") << "#!/bin/sh\necho " << version << "\n";
        Subprocess::Request build;
        // --root-owner-group records the contents as owned by root, so the package can be built by
        // an ordinary user without fakeroot.
        build.argv = {"/usr/bin/dpkg-deb", "--root-owner-group", "-Zgzip",
                      "--build",           root.string(),        root.string() + ".deb"};
        build.captureStdout = false;
        build.captureStderr = true;
        const auto outcome = Subprocess::run(build);
        // A non-fatal check, because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns a string.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return root.string() + ".deb";
    }

    // The digest and size come from the file as it is at the time of the call, while version and
    // product are taken as given. A manifest can therefore match the file's bytes and still
    // announce another version than the package holds.
    static std::string manifestFor(const std::string& packagePath, const std::string& version,
                                   const std::string& product = "ORLIX-LINUX") {
        const std::string bytes = readAll(packagePath);
        const nlohmann::json fields{{"product", product},
                                    {"version", version},
                                    {"file", fs::path(packagePath).filename().string()},
                                    {"sha256", UpdateCrypto::sha256Hex(bytes)},
                                    {"size", bytes.size()},
                                    {"notes", "test release"}};
        // The JSON object keeps its keys sorted, so equal inputs give identical text. The cases
        // below rely on this when they call manifestFor once for the manifest and again for its
        // signature.
        return fields.dump(2);
    }

    // The result is the raw 64-byte detached signature, not hex. It covers the exact bytes passed
    // in, so even a change of white space in the manifest afterwards makes it invalid.
    static std::string sign(const std::string& bytes, const Keys& keys) {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), keys.secretKey);
        return signature;
    }

    // Writes the manifest and its signature beside the package; the three paths.
    std::vector<std::string> files(const std::string& packagePath, const std::string& manifest,
                                   const std::string& signature) {
        // Each call overwrites the same two files, so only the latest set is valid: run the helper
        // on it before calling this again. An empty signature leaves an empty .sig file, not a
        // missing one.
        const std::string m = (dir_ / "linux_manifest.json").string();
        std::ofstream(m, std::ios::binary | std::ios::trunc) << manifest;
        std::ofstream(m + ".sig", std::ios::binary | std::ios::trunc) << signature;
        return {packagePath, m, m + ".sig"};
    }

    static Subprocess::Outcome helper(const char* program, std::vector<std::string> args,
                                      std::vector<std::pair<std::string, std::string>> env = {}) {
        Subprocess::Request request;
        request.argv = {program};
        request.argv.insert(request.argv.end(), args.begin(), args.end());
        request.setEnv = std::move(env);
        request.captureStdout = true;
        request.captureStderr = true;
        // Turns a helper that hangs into a timed-out outcome instead of a test run that never
        // ends.
        request.timeLimit = std::chrono::seconds(60);
        return Subprocess::run(request);
    }
    static Subprocess::Outcome checkOnly(std::vector<std::string> files,
                                         std::vector<std::pair<std::string, std::string>> env = {}) {
        // The flag has to come before the three paths. The list is taken by value, so the caller's
        // own copy stays without the flag and can be used again.
        files.insert(files.begin(), "--check-only");
        return helper(ORLIX_UPDATE_HELPER_TESTKEY, std::move(files), std::move(env));
    }

    test::TestFolder folder_{"orlix-update-helper"};
    fs::path dir_;
};

TEST_F(UpdateHelperTest, TakesTheSignedPackageOfANewerVersion) {
    const std::string deb = package("zavren-orlix", "1.2.0");
    const std::string manifest = manifestFor(deb, "1.2.0");
    const auto outcome = checkOnly(files(deb, manifest, sign(manifest, testKeys())));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "checked zavren-orlix 1.2.0\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(UpdateHelperTest, RefusesWhatTheSignedManifestDoesNotVouchFor) {
    const Keys keys = testKeys();
    const std::string good = package("zavren-orlix", "1.2.0");
    const std::string goodManifest = manifestFor(good, "1.2.0");
    const std::string other = package("zavren-orlix-tools", "1.2.0");
    const std::string older = package("zavren-orlix", "1.0.9");
    const std::string equal = package("zavren-orlix", "1.1.0");
    const std::string newer = package("zavren-orlix", "1.3.0");
    // Digest and size are those of the 1.3.0 package but the version says 1.2.0. Paired with the
    // good manifest's signature it fails at the signature; signed itself, it passes that step and
    // fails only on the version inside the package.
    const std::string tamperedManifest = manifestFor(newer, "1.2.0");
    const std::string changed = (dir_ / "changed.deb").string();
    {
        std::string bytes = readAll(good);
        // Flipping the lowest bit of the last byte keeps the length, so the size still agrees and
        // only the digest can give the change away.
        bytes.back() = static_cast<char>(bytes.back() ^ 1);
        std::ofstream(changed, std::ios::binary) << bytes;
    }

    struct Case {
        const char* name;
        std::string package;
        std::string manifest;
        std::string signature;
        // The whole expected error output; when empty, only the program's prefix is checked.
        std::string err;
    };
    const std::string p = "zavren-orlix-update-helper: ";
    // Apart from the signature cases, each manifest is properly signed with the test key, so the
    // refusal must come from the fault the case is named for. The cut signature has 63 of its 64
    // bytes.
    const Case cases[] = {
        {"signed by another key", good, goodManifest, sign(goodManifest, otherKeys()),
         p + "the manifest's signature does not verify\n"},
        {"manifest changed after signing", newer, tamperedManifest, sign(goodManifest, keys),
         p + "the manifest's signature does not verify\n"},
        {"no signature", good, goodManifest, "", p + "the manifest's signature does not verify\n"},
        {"signature cut short", good, goodManifest, sign(goodManifest, keys).substr(0, 63),
         p + "the manifest's signature does not verify\n"},
        {"another package name", other, manifestFor(other, "1.2.0"), sign(manifestFor(other, "1.2.0"), keys),
         p + "the package is 'zavren-orlix-tools', not zavren-orlix\n"},
        {"an older version", older, manifestFor(older, "1.0.9"), sign(manifestFor(older, "1.0.9"), keys),
         p + "version 1.0.9 is not newer than the installed 1.1.0\n"},
        {"the installed version", equal, manifestFor(equal, "1.1.0"), sign(manifestFor(equal, "1.1.0"), keys),
         p + "version 1.1.0 is not newer than the installed 1.1.0\n"},
        {"a package of another version than announced", newer, tamperedManifest, sign(tamperedManifest, keys),
         p + "the package holds version 1.3.0, the manifest says 1.2.0\n"},
        {"a package changed after signing (same size)", changed, goodManifest, sign(goodManifest, keys),
         p + "the package's SHA-256 does not match the manifest\n"},
        {"another product's manifest", good, manifestFor(good, "1.2.0", "ORLIX-MAC"),
         sign(manifestFor(good, "1.2.0", "ORLIX-MAC"), keys), ""},
    };
    for (const auto& c : cases) {
        // The files are written inside the loop because all cases share the same manifest and
        // signature paths.
        const auto outcome = checkOnly(files(c.package, c.manifest, c.signature));
        EXPECT_EQ(outcome.exitCode, 3) << c.name << ": " << outcome.err;
        if (!c.err.empty()) EXPECT_EQ(outcome.err, c.err) << c.name;
        else EXPECT_EQ(outcome.err.rfind(p, 0), 0u) << c.name << ": " << outcome.err;
        // A refusal must leave standard output empty, so that it cannot be mistaken for the
        // "checked" line of an accepted package.
        EXPECT_EQ(outcome.out, "") << c.name;
    }
    // A package of another size than announced: the same signed manifest, one byte more.
    const std::string longer = (dir_ / "longer.deb").string();
    fs::copy_file(good, longer);
    // The added byte changes the digest as well as the size. Expecting the size message therefore
    // also fixes the order: size is compared before SHA-256.
    std::ofstream(longer, std::ios::app) << "x";
    const auto outcome = checkOnly(files(longer, goodManifest, sign(goodManifest, keys)));
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.err, p + "the package's size does not match the manifest\n");
}

// The installed build carries the release key of the build (none in a test build), never the tests'
// key: a package the tests signed is refused by it.
TEST_F(UpdateHelperTest, InstalledBuildRefusesTheTestKey) {
    // A very high version, so that the refusal is not down to the version comparison.
    const std::string deb = package("zavren-orlix", "99.0.0");
    const std::string manifest = manifestFor(deb, "99.0.0");
    auto args = files(deb, manifest, sign(manifest, testKeys()));
    // Added by hand because checkOnly() always runs the helper built with the test key.
    args.insert(args.begin(), "--check-only");
    const auto outcome = helper(ORLIX_UPDATE_HELPER_BUILT, args);
    EXPECT_EQ(outcome.exitCode, 3) << outcome.err;
    // Which message appears depends on whether the build was given a release key: without one the
    // helper stops for lack of a key, with one the signature fails.
    EXPECT_TRUE(outcome.err == "zavren-orlix-update-helper: no update signing key is built into this helper\n" ||
                outcome.err == "zavren-orlix-update-helper: the manifest's signature does not verify\n")
        << outcome.err;
}

TEST_F(UpdateHelperTest, RefusesBadArgumentsAndFiles) {
    const std::string deb = package("zavren-orlix", "1.2.0");
    const std::string manifest = manifestFor(deb, "1.2.0");
    const auto good = files(deb, manifest, sign(manifest, testKeys()));
    // A pipe that nobody writes to: a plain blocking open for reading would wait on it for ever.
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (dir_ / "link.deb").string();
    fs::create_symlink(deb, link);
    const std::string big = (dir_ / "big.sig").string();
    // One byte more than the 64 of an Ed25519 signature.
    std::ofstream(big) << std::string(65, 's');

    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Where a case is about one bad path, the other two are valid, so that path alone causes the
    // refusal. /dev/zero stands for input that never ends, which must be turned down by its file
    // type rather than read.
    const Case cases[] = {
        {"nothing", {}},
        {"check-only alone", {"--check-only"}},
        {"two files", {"--check-only", good[0], good[1]}},
        {"four files", {"--check-only", good[0], good[1], good[2], good[2]}},
        {"the old digest form", {"--check-only", good[0], std::string(64, 'a')}},
        {"a relative path", {"--check-only", "update.deb", good[1], good[2]}},
        {"a missing file", {"--check-only", (dir_ / "missing.deb").string(), good[1], good[2]}},
        {"a folder", {"--check-only", dir_.string(), good[1], good[2]}},
        {"a pipe (must not wait on it)", {"--check-only", good[0], fifo, good[2]}},
        {"a symbolic link", {"--check-only", link, good[1], good[2]}},
        {"a signature too long", {"--check-only", good[0], good[1], big}},
        {"a device", {"--check-only", "/dev/zero", good[1], good[2]}},
    };
    for (const auto& c : cases) {
        const auto outcome = helper(ORLIX_UPDATE_HELPER_TESTKEY, c.args);
        // Checked apart from the status, so that a helper stuck on the pipe or the device is
        // reported as a hang.
        EXPECT_FALSE(outcome.timedOut) << c.name;
        EXPECT_EQ(outcome.exitCode, 2) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.err.rfind("zavren-orlix-update-helper: ", 0), 0u) << c.name << ": " << outcome.err;
    }
}

// Raised by pkexec, the helper reads only files of the user who raised it.
TEST_F(UpdateHelperTest, ReadsOnlyTheRaisingUsersFiles) {
    const std::string deb = package("zavren-orlix", "1.2.0");
    const std::string manifest = manifestFor(deb, "1.2.0");
    const auto args = files(deb, manifest, sign(manifest, testKeys()));
    const std::string me = std::to_string(::getuid());
    // Must differ from the test's own user, who owns the files. That is normally root, 0; when the
    // tests themselves run as root, 65534 is used instead.
    const std::string someoneElse = std::to_string(::getuid() == 0 ? 65534 : 0);
    EXPECT_EQ(checkOnly(args, {{"PKEXEC_UID", me}}).exitCode, 0);
    const auto outcome = checkOnly(args, {{"PKEXEC_UID", someoneElse}});
    EXPECT_EQ(outcome.exitCode, 2);
    // args[1] is the manifest, so the message also shows that the manifest's owner is reported
    // before the package's.
    EXPECT_EQ(outcome.err, "zavren-orlix-update-helper: " + args[1] + " is not the caller's own file\n");
    // A value that cannot be read as a user number is refused, not treated as if the variable were
    // absent.
    EXPECT_EQ(checkOnly(args, {{"PKEXEC_UID", "not a number"}}).exitCode, 2);
}

// The installation itself, with stand-ins for apt-get: it installs the checked copy from a folder only
// the helper's user can reach, never the caller's file, and removes that folder afterwards.
TEST_F(UpdateHelperTest, InstallsItsOwnCheckedCopy) {
    const std::string deb = package("zavren-orlix", "1.2.0");
    const std::string manifest = manifestFor(deb, "1.2.0");
    const auto args = files(deb, manifest, sign(manifest, testKeys()));
    const fs::path work = dir_ / "work";
    fs::create_directories(work);
    const std::string apt = (dir_ / "apt-get").string();
    const std::string seen = (dir_ / "seen").string();
    // Records its arguments, the copy's folder mode and the copy's digest; exits with the status in "status".
    std::ofstream(apt) << "#!/bin/sh\n"
                       << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << seen << "'\n"
                       << "eval last=\\${$#}\n"
                       << "stat -c %a \"$(dirname \"$last\")\" >> '" << seen << "'\n"
                       << "sha256sum \"$last\" | cut -c1-64 >> '" << seen << "'\n"
                       << "echo \"$DEBIAN_FRONTEND\" >> '" << seen << "'\n"
                       << "umask >> '" << seen << "'\n"
                       << "exit $(cat '" << (dir_ / "status").string() << "' 2>/dev/null || echo 0)\n";
    ::chmod(apt.c_str(), 0755);

    UpdateHelper::Trust trust{testkey::publicKeyHex, testkey::installedVersion, testkey::packageName};
    UpdateHelper::Tools tools;
    tools.aptGet = apt;
    tools.workRoot = work.string();
    std::ostringstream out;
    std::ostringstream err;
    const mode_t testMask = ::umask(077); // as the helper's own
    EXPECT_EQ(UpdateHelper::run(args, trust, tools, out, err), 0) << err.str();
    // Restores the test's mask and, since umask returns the previous one, also proves that run()
    // left the process at 077 although apt-get was given another.
    EXPECT_EQ(::umask(testMask), static_cast<mode_t>(077));
    std::istringstream lines(readAll(seen));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // Fatal, because the lines below index into the list up to got[9].
    ASSERT_EQ(got.size(), 10u) << readAll(seen);
    // The copy's path is not known beforehand, so it is taken from what apt-get received; its
    // start is checked separately below.
    const std::string copy = got[5];
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 6),
              (std::vector<std::string>{"-o", "DPkg::Lock::Timeout=120", "install", "-y", "-q", copy}));
    EXPECT_EQ(copy.rfind(work.string() + "/zavren-orlix-update.", 0), 0u) << copy;
    EXPECT_EQ(got[6], "700") << "the copy's folder";
    EXPECT_EQ(got[7], UpdateCrypto::sha256Hex(readAll(deb)));
    EXPECT_EQ(got[8], "noninteractive");
    EXPECT_EQ(got[9], "0022") << "maintainer scripts run with the usual umask";
    EXPECT_TRUE(fs::is_empty(work)) << "the private copy was left behind";

    // apt-get's failure, even with pkexec's statuses, is the helper's 1.
    for (const int status : {1, 100, 126, 127}) {
        std::ofstream(dir_ / "status") << status;
        std::ostringstream out2;
        std::ostringstream err2;
        EXPECT_EQ(UpdateHelper::run(args, trust, tools, out2, err2), 1) << status;
        // The original status survives only in the message, since the exit status is 1 for all
        // four.
        EXPECT_NE(err2.str().find("ended with status " + std::to_string(status)), std::string::npos) << err2.str();
        EXPECT_TRUE(fs::is_empty(work));
    }
}

} // namespace
} // namespace orlix
