// dpkg-deb, file ownership and the swap and restart scripts.
#include "App/Update/UpdatePackage.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <QPointer>
#include <QProcess>

#include "App/Cups/Cups.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

namespace orlix::UpdatePackage {

namespace {

namespace fs = std::filesystem;

// Takes an update from package to restarted program in separate steps that the caller strings
// together. unpack() runs the tool twice through runTool(), first to extract and then to read the
// version. stage() moves the extracted program to the hidden name that swapScript() relies on, so
// staging has to succeed before that script is started. startScript() launches either script
// detached, and the script polls until the given process has gone. No state is kept between calls;
// the names derived from installedPath tie the steps together.
constexpr const char* packageTool = "/usr/bin/dpkg-deb";

std::string q(const std::string& text) { return Cups::shellQuoted(text); }

// `inside` + the absolute path `path`, as dpkg-deb lays it out.
std::string under(const std::string& inside, const std::string& path) {
    // Leading slashes go first: "/usr/bin/zavren-orlix" becomes "usr/bin/zavren-orlix" and lands
    // below `inside`.
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    return PrivateFiles::join(inside, relative);
}

std::string trimmed(const QByteArray& bytes) { return QString::fromUtf8(bytes).trimmed().toStdString(); }

// Runs the package tool with `arguments` and hands its exit status and output to `finished`, or its
// start failure to `failedToStart`. The process belongs to `context` while it runs.
void runTool(QObject* context, const QStringList& arguments, bool captureOutput,
             std::function<void(int status, QByteArray output)> finished,
             std::function<void(std::string)> failedToStart) {
    auto* process = new QProcess(context);
    process->setProgram(packageTool);
    process->setArguments(arguments);
    if (captureOutput) process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Shared by both handlers, so that at most one of the two callbacks runs, and only once.
    auto ended = std::make_shared<bool>(false);
    // `context` is the receiver as well as the parent: once it is destroyed, neither handler runs
    // and the process object goes with it.
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, ended, failedToStart](QProcess::ProcessError e) {
                         // A crash also raises errorOccurred but is followed by finished, so only
                         // a failed start, which emits no finished, is handled here.
                         if (e != QProcess::FailedToStart || *ended) return;
                         *ended = true;
                         process->deleteLater();
                         failedToStart(process->errorString().toStdString());
                     });
    QObject::connect(process, &QProcess::finished, context,
                     [process, ended, finished](int exitCode, QProcess::ExitStatus exitStatus) {
                         if (*ended) return;
                         *ended = true;
                         process->deleteLater();
                         const QByteArray output = process->readAllStandardOutput();
                         // A tool killed by a signal has no exit status of its own; it counts as 128 + signal.
                         finished(exitStatus == QProcess::CrashExit ? 128 + exitCode : exitCode, output);
                     });
    process->start(QIODevice::ReadOnly);
}

} // namespace

void unpack(const std::string& package, const std::string& work, const Layout& layout, QObject* context,
            UnpackDone done) {
    const std::string out = PrivateFiles::join(work, "unpacked");
    std::error_code ignored;
    // Leftovers of an earlier extraction would otherwise mix with this package's files and could
    // satisfy the existence check below.
    fs::remove_all(out, ignored);
    const auto failed = [done](std::string text) { done(std::move(text)); };
    runTool(
        context, {"--extract", QString::fromStdString(package), QString::fromStdString(out)}, false,
        [=](int status, QByteArray) {
            if (status != 0) {
                return done("dpkg-deb could not unpack the update (" + std::to_string(status) + ")");
            }
            Unpacked result;
            result.application = under(out, layout.appPath);
            std::error_code error;
            // symlink_status looks at the entry itself, so a link counts as present even if its
            // target does not exist here; a lookup error counts as missing.
            if (!fs::exists(fs::symlink_status(result.application, error))) {
                return done("the update holds no " + fs::path(layout.appPath).filename().string());
            }
            result.rootHash = PrivateFiles::read(PrivateFiles::join(under(out, layout.supportDir), "rootparts.sha256"));
            // The version is optional: a failed start or a nonzero status leaves it empty, and the
            // unpacked result is still delivered.
            runTool(
                context, {"--field", QString::fromStdString(package), "Version"}, true,
                [done, result](int status, QByteArray output) mutable {
                    if (status == 0) result.version = trimmed(output);
                    done(std::move(result));
                },
                [done, result](std::string) mutable { done(std::move(result)); });
        },
        failed);
}

bool canReplaceApp(const std::string& installedPath) {
    struct stat st {};
    if (::stat(installedPath.c_str(), &st) != 0) return false;
    if (st.st_uid != ::geteuid()) return false;
    const std::string folder = fs::path(installedPath).parent_path().string();
    // A rename changes the folder's entries, hence write access to the folder. A bare file name
    // has an empty parent path, which stands for the current directory.
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

std::string stagedPath(const std::string& installedPath) {
    const fs::path path(installedPath);
    return (path.parent_path() / ("." + path.filename().string() + ".new")).string();
}

std::string asidePath(const std::string& installedPath) {
    const fs::path path(installedPath);
    return (path.parent_path() / ("." + path.filename().string() + ".old")).string();
}

std::optional<std::string> stage(const std::string& application, const std::string& installedPath) {
    const std::string staged = stagedPath(installedPath);
    std::error_code error;
    fs::remove_all(staged, error);
    if (::rename(application.c_str(), staged.c_str()) == 0) return std::nullopt;
    if (errno != EXDEV) return "cannot move the new program to " + staged + ": " + std::strerror(errno);
    // Another file system: copy, keeping the permission bits (the program must stay executable).
    error.clear();
    fs::copy(application, staged, fs::copy_options::copy_symlinks | fs::copy_options::recursive, error);
    if (!error) {
        const fs::perms perms = fs::symlink_status(application, error).permissions();
        // fs::permissions follows links, so for a link it would change the target's mode instead.
        if (!error && !fs::is_symlink(fs::symlink_status(application, error))) fs::permissions(staged, perms, error);
    }
    if (error) {
        std::error_code ignored;
        // A partial copy must not stay under the name the swap script moves into place.
        fs::remove_all(staged, ignored);
        return "cannot copy the new program to " + staged + ": " + error.message();
    }
    return std::nullopt;
}

const char* relaunchFlag(bool hidden) { return hidden ? "--tray" : "--installed"; }

namespace {

std::string waitLine(int64_t pid) {
    // Signal 0 is not delivered; kill merely reports whether the process can be signalled, and the
    // loop looks again after 0.2 s.
    return "while /bin/kill -0 " + std::to_string(pid) + " 2>/dev/null; do /bin/sleep 0.2; done";
}

std::string startLine(const std::string& installedPath, bool hidden) {
    // Started in the background, so the new copy does not keep this shell waiting.
    return q(installedPath) + " " + relaunchFlag(hidden) + " >/dev/null 2>&1 &";
}

} // namespace

std::string swapScript(int64_t pid, const std::string& installedPath, bool hidden) {
    const std::string a = q(installedPath);
    const std::string n = q(stagedPath(installedPath));
    const std::string o = q(asidePath(installedPath));
    // The old copy is cleared first, since mv would move the program into a directory of that
    // name. If the first mv fails the second is skipped; either way the last line starts whatever
    // stands at installedPath.
    return "#!/bin/sh\n" + waitLine(pid) + "\n/bin/rm -rf " + o + "\nif /bin/mv " + a + " " + o +
        "; then\n    if /bin/mv " + n + " " + a + "; then /bin/rm -rf " + o + "; else /bin/mv " + o + " " + a +
        "; fi\nfi\n" + startLine(installedPath, hidden);
}

std::string restartScript(int64_t pid, const std::string& installedPath, bool hidden) {
    return "#!/bin/sh\n" + waitLine(pid) + "\n" + startLine(installedPath, hidden);
}

std::optional<std::string> startScript(const std::string& path, const std::string& script) {
    if (auto failure = PrivateFiles::replace(path, script)) return failure;
    // Detached, as the script has to outlive the process it waits for; it is passed to /bin/sh as
    // an argument, so the file needs no execute bit.
    if (!QProcess::startDetached("/bin/sh", {QString::fromStdString(path)})) return "cannot start /bin/sh " + path;
    return std::nullopt;
}

} // namespace orlix::UpdatePackage
