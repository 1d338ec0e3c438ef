// Checks: the off state, the timers, up to date, no release, signature and manifest refusals, bad
// addresses, time-outs, and what the About screen shows for each.
#include "UpdateFixture.hpp"

#include <QDir>
#include <QFile>

#include "App/Theme/Zavren.hpp"

namespace orlix::test {
namespace {

using Phase = SelfUpdater::Phase;

// Runs the updater's check against a test server and reads the result from its phase, error text,
// status line, dot and log. A test first arranges the fixture (running path, adjust_, environment,
// published files), then calls updater() or checkNow(), so changed settings are in place when the
// updater starts work. Later checks in a test use the same updater, which is how a manifest held
// from an earlier check can be examined. The digest has the 64 hex digits of a SHA-256, but no
// test here gets as far as comparing it with a package.
const std::string digest(64, 'a');

class UpdateCheck : public UpdateFixture {};

// A newer release is published on purpose: the silence must come from the off state and not from
// having nothing to offer.
TEST_F(UpdateCheck, CopyOutsideTheInstalledPathIsOffAndNeverAsks) {
    runningPath_ = path("elsewhere/zavren-orlix");
    publish(manifestText(newVersion, packageName, digest, 10));
    SelfUpdater& u = updater();
    u.start();
    EXPECT_EQ(u.phase(), Phase::off);
    EXPECT_EQ(logCount("I self-update: off (running from " + runningPath_ + ")"), 1);
    EXPECT_EQ(u.line(), "Updates are off: this copy is not the installed one");
    EXPECT_EQ(u.dot(), Zavren::gray);
    // Tries a direct check, then the window event with the window hidden and again with it
    // visible; none may wake an updater that is off.
    u.check();
    u.windowShown();
    windowVisible_ = true;
    u.windowShown();
    // The condition stays false, so this spends the full wait and gives a stray request time to
    // reach the server before the list is read.
    waitFor([] { return false; }, 50);
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(u.phase(), Phase::off);
}

// The manifest names the running version, so each check ends at upToDate and no download gets in
// the way of the next timer.
TEST_F(UpdateCheck, StartClearsTheWorkFolderAndChecksOnItsTimers) {
    QDir().mkpath(QString::fromStdString(path("cache/update/unpacked")));
    // A file inside a subfolder makes the work folder non-empty at two levels, so the clearing has
    // to be recursive to pass.
    QFile leftover(QString::fromStdString(path("cache/update/unpacked/old")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    // Shortened delays let the first and the repeated checks happen within the test's wait.
    adjust_ = [](SelfUpdaterConfig& c) {
        c.timing.firstCheck = std::chrono::milliseconds(30);
        c.timing.repeatCheck = std::chrono::milliseconds(60);
    };
    publish(manifestText("1.0.0", packageName, digest, 10));
    SelfUpdater& u = updater();
    // Before start() the phase is already idle, and the status line reads as if a check were under
    // way.
    EXPECT_EQ(u.phase(), Phase::idle);
    EXPECT_EQ(u.line(), "Checking for updates…");
    EXPECT_EQ(u.dot(), Zavren::info);
    u.start();
    // Clearing happens inside start() itself, before any timer fires, so it can be tested without
    // waiting. The wait further down also asks for upToDate, because the third manifest request is
    // counted before that check has finished.
    EXPECT_FALSE(QDir(QString::fromStdString(path("cache/update"))).exists());
    EXPECT_EQ(u.phase(), Phase::idle) << "nothing is asked before the first timer";
    EXPECT_TRUE(server_.requests().empty());
    // The one-shot timer and then the repeating one: three checks, the last of them finished.
    ASSERT_TRUE(waitFor([&] { return server_.count("/linux_manifest.json") >= 3 && u.phase() == Phase::upToDate; }))
        << "phase " << static_cast<int>(u.phase());
}

// The running version is 1.0.0, as the user agent below shows. 1.0.0 is equal and 0.9.12 is lower,
// and neither counts as an update.
TEST_F(UpdateCheck, SameOrOlderVersionIsUpToDate) {
    for (const char* version : {"1.0.0", "0.9.12"}) {
        publish(manifestText(version, packageName, digest, 10));
        checkNow();
        SelfUpdater& u = updater();
        EXPECT_EQ(u.phase(), Phase::upToDate) << version;
        // The manifest is kept even when it offers nothing newer, so its version can be read after
        // the check.
        ASSERT_TRUE(u.manifest());
        EXPECT_EQ(u.manifest()->version, version);
        EXPECT_EQ(u.error(), "");
        EXPECT_EQ(u.lastCheck(), now_);
        EXPECT_EQ(u.dot(), Zavren::good);
    }
    EXPECT_EQ(updater().line(), "Up to date (checked at 22:15)");
    // Stops the test here if nothing was asked, since front() on an empty list is undefined.
    ASSERT_FALSE(server_.requests().empty());
    EXPECT_EQ(server_.requests().front().userAgent, "Zavren-Orlix-Linux/1.0.0");
    // The manifest names a package, but with no newer version it must not be fetched.
    EXPECT_EQ(server_.count(std::string("/") + packageName), 0);
}

TEST_F(UpdateCheck, NoReleaseForgetsTheManifest) {
    intake_->idle = false; // the newer release waits, so it stays known
    publish(manifestText(newVersion, packageName, digest, 10));
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::pending);
    ASSERT_TRUE(updater().manifest());

    // With the manifest gone the server answers 404. The check takes this as having no release: no
    // error text, a good dot and no warning in the log, and the manifest held from the first check
    // is dropped.
    server_.remove("/linux_manifest.json");
    checkNow();
    SelfUpdater& u = updater();
    EXPECT_EQ(u.phase(), Phase::noRelease);
    EXPECT_FALSE(u.manifest());
    EXPECT_EQ(u.error(), "");
    EXPECT_EQ(u.line(), "Up to date — no release published yet (checked at 22:15)");
    EXPECT_EQ(u.dot(), Zavren::good);
    EXPECT_EQ(logCount("self-update: check failed: HTTP 404"), 0);

    // A missing signature is no release either.
    publish(manifestText(newVersion, packageName, digest, 10));
    // publish() put both files back, so the signature alone is missing now.
    server_.remove("/linux_manifest.json.sig");
    checkNow();
    EXPECT_EQ(u.phase(), Phase::noRelease);
}

// A failed verification leads to a second pass over the files, and after that the check is
// refused. Each case therefore costs two signature requests but logs one warning.
TEST_F(UpdateCheck, BadSignaturesAreRetriedOnceThenRefused) {
    const QByteArray manifest = manifestText(newVersion, packageName, digest, 10);
    const QByteArray good = sign(manifest);
    // Flipping the lowest bit of one byte keeps the length at 64, so this case can be refused by
    // the verification alone and not by a length check.
    QByteArray flipped = good;
    flipped[5] = static_cast<char>(flipped[5] ^ 1);
    // An Ed25519 signature is 64 raw bytes. 63 and 65 miss that by one, and the hex text is 128
    // characters long. The last case is a genuine signature, but over the manifest with a space
    // added.
    const std::vector<std::pair<const char*, QByteArray>> bad{{"flipped", flipped},
                                                              {"63 bytes", good.left(63)},
                                                              {"65 bytes", good + 'x'},
                                                              {"empty", QByteArray()},
                                                              {"hex text", good.toHex()},
                                                              {"2 KiB", QByteArray(2048, 'x')},
                                                              {"other text", sign(manifest + " ")}};
    for (const auto& [name, signature] : bad) {
        // The two files are set one by one because publish() would sign the manifest correctly.
        server_.set("/linux_manifest.json", {200, manifest});
        server_.set("/linux_manifest.json.sig", {200, signature});
        // Server counts and log run on through the loop, so each case compares with the values
        // from before it. The first case goes from 0 to 2 requests, the second from 2 to 4.
        const int before = server_.count("/linux_manifest.json.sig");
        const int warnings = logCount("W self-update: check failed: manifest signature does not verify");
        checkNow();
        SelfUpdater& u = updater();
        EXPECT_EQ(u.phase(), Phase::error) << name;
        EXPECT_EQ(u.error(), "manifest signature does not verify") << name;
        EXPECT_EQ(server_.count("/linux_manifest.json.sig") - before, 2) << name;
        EXPECT_EQ(logCount("W self-update: check failed: manifest signature does not verify"), warnings + 1) << name;
        EXPECT_EQ(u.line(), "Could not check for updates: manifest signature does not verify");
        EXPECT_EQ(u.dot(), Zavren::busy);
        EXPECT_FALSE(u.manifest()) << "an unverified manifest is never taken";
    }
}

TEST_F(UpdateCheck, BadFirstPassThenGoodSecondPassSucceeds) {
    const QByteArray manifest = manifestText("1.0.0", packageName, digest, 10);
    server_.set("/linux_manifest.json", {200, manifest});
    server_.set("/linux_manifest.json.sig", {200, QByteArray(64, 'x')});
    // The count already includes the request being answered: the first pass sees 1 and gets the
    // bad signature, the second sees 2 and gets the good one.
    server_.onRequest([&](const std::string& p) {
        // Called before the answer goes out: the second request for the signature gets a good one.
        if (p == "/linux_manifest.json.sig" && server_.count(p) == 2) server_.set(p, {200, sign(manifest)});
    });
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::upToDate);
    // The second pass fetches the manifest again too, not just the signature, so both files it
    // compares come from the same pass.
    EXPECT_EQ(server_.count("/linux_manifest.json"), 2);
    EXPECT_EQ(server_.count("/linux_manifest.json.sig"), 2);
}

TEST_F(UpdateCheck, ByteOrderMarkIsPartOfTheSignedBytes) {
    // The three bytes are the UTF-8 byte order mark. publish() signs them with the rest, so
    // upToDate shows two things: verification runs on the bytes as received, and reading the JSON
    // copes with the mark.
    const QByteArray manifest = "\xEF\xBB\xBF" + manifestText("1.0.0", packageName, digest, 10);
    publish(manifest);
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::upToDate);
    // The same signature over the text without the mark does not verify.
    server_.set("/linux_manifest.json", {200, manifest.mid(3)});
    checkNow();
    EXPECT_EQ(updater().error(), "manifest signature does not verify");
}

// Unlike a bad signature, these failures get no second pass: every case expects one manifest
// request.
TEST_F(UpdateCheck, FailuresGiveTheirTextAtOnce) {
    struct Case {
        const char* name;
        // Held as a function so that the server is arranged when the case's turn comes. Run while
        // the list is built, the later cases would overwrite the earlier ones.
        std::function<void()> arrange;
        std::string text;
        int manifestRequests;
    };
    const QByteArray manifest = manifestText(newVersion, packageName, digest, 10);
    // The JSON case is a valid array but not an object, and that is refused as well. The huge case
    // puts 70000 spaces before a good manifest; JSON allows leading spaces and the whole text is
    // signed, so the 65536 byte limit is what refuses it.
    const std::vector<Case> cases{
        {"signature status 500",
         [&] {
             // publish() has to come first, as it would replace the failing answer with a good
             // signature.
             publish(manifest);
             server_.set("/linux_manifest.json.sig", {500, "boom"});
         },
         "HTTP 500", 1},
        {"manifest status 503",
         [&] {
             publish(manifest);
             server_.set("/linux_manifest.json", {503, ""});
         },
         "HTTP 503", 1},
        {"Mac manifest", [&] { publish(manifestText(newVersion, "a.pkg", digest, 10, "ORLIX-MACOS")); },
         "manifest is for product 'ORLIX-MACOS', not ORLIX-LINUX", 1},
        {"not JSON", [&] { publish("[\"ORLIX-LINUX\"]"); }, "manifest is not JSON", 1},
        {"bad size", [&] { publish(manifestText(newVersion, packageName, digest, 0)); }, "bad size 0", 1},
        {"huge manifest", [&] { publish(QByteArray(70'000, ' ') + manifest); }, "the manifest is larger than 65536 B",
         1},
    };
    for (const Case& c : cases) {
        c.arrange();
        const int before = server_.count("/linux_manifest.json");
        checkNow();
        EXPECT_EQ(updater().phase(), Phase::error) << c.name;
        EXPECT_EQ(updater().error(), c.text) << c.name;
        EXPECT_EQ(server_.count("/linux_manifest.json") - before, c.manifestRequests) << c.name;
        // Expecting exactly one line works over the shared log because the texts of the cases all
        // differ.
        EXPECT_EQ(logCount("W self-update: check failed: " + c.text), 1) << c.name;
    }
}

TEST_F(UpdateCheck, FailedCheckKeepsTheManifestAlreadyHeld) {
    // Without a quiet service the newer release stays pending, so its manifest is held and nothing
    // is downloaded.
    intake_->idle = false;
    publish(manifestText(newVersion, packageName, digest, 10));
    checkNow();
    ASSERT_TRUE(updater().manifest());
    publish(manifestText("1.3.0", packageName, digest, 10));
    // Version 1.3.0 is on the server with a signature that does not verify. The check ends in
    // error, but the verified manifest for 1.2.0 stays.
    server_.set("/linux_manifest.json.sig", {200, QByteArray(64, 'x')});
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::error);
    ASSERT_TRUE(updater().manifest());
    EXPECT_EQ(updater().manifest()->version, newVersion);
}

TEST_F(UpdateCheck, UnusableAddressFailsWithoutARequest) {
    for (const char* address : {"not an address/", "", "file:///etc/", "ftp://127.0.0.1/"}) {
        qputenv("ORLIX_UPDATE_URL", address);
        checkNow();
        EXPECT_EQ(updater().phase(), Phase::error) << address;
        EXPECT_EQ(updater().error(),
                  std::string("the update address '") + address + "linux_manifest.json' is not usable");
    }
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateCheck, WithoutTheOverrideTheBuiltInFolderIsUsed) {
    qunsetenv("ORLIX_UPDATE_URL");
    // The server's address now comes in through the configuration alone, so reaching upToDate
    // proves that defaultBase was used.
    adjust_ = [this](SelfUpdaterConfig& c) { c.defaultBase = server_.base(); };
    publish(manifestText("1.0.0", packageName, digest, 10));
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::upToDate);
}

TEST_F(UpdateCheck, SilentServerTimesOut) {
    adjust_ = [](SelfUpdaterConfig& c) { c.timing.requestTimeout = std::chrono::milliseconds(150); };
    server_.set("/linux_manifest.json", {200, "", -1, true});
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::error);
    // The wording is left open and just has to be there. The updater must also be free again after
    // the time-out.
    EXPECT_FALSE(updater().error().empty());
    EXPECT_FALSE(updater().busy());
}

TEST_F(UpdateCheck, KeyThatIsNotAKeyFailsTheCheck) {
    // Four hex digits make 2 bytes, while an Ed25519 public key has 32. The release itself is
    // correctly signed, so the failure can be put down to the key, and it has a text of its own.
    adjust_ = [](SelfUpdaterConfig& c) { c.publicKeyHex = "abcd"; };
    publish(manifestText("1.0.0", packageName, digest, 10));
    checkNow();
    EXPECT_EQ(updater().phase(), Phase::error);
    EXPECT_EQ(updater().error(), "the update signing key is not a valid Ed25519 key");
}

TEST_F(UpdateCheck, CheckingShowsOnlyWhileNoManifestIsKnown) {
    SelfUpdater& u = updater();
    std::vector<Phase> seen;
    // Records the phase at each change signal, since checking is over by the time checkNow()
    // returns. The connection must be made before the first check.
    QObject::connect(&u, &SelfUpdater::changed, [&] { seen.push_back(u.phase()); });
    publish(manifestText("1.0.0", packageName, digest, 10));
    checkNow();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), Phase::checking);
    // Emptied so that the count below covers the second check alone. By then a manifest is held,
    // and the phase must not go back to checking.
    seen.clear();
    checkNow();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Phase::checking), 0);
}

} // namespace
} // namespace orlix::test
