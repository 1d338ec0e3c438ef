// The package side of an installation: reading a downloaded .deb with dpkg-deb, deciding whether this
// user may replace the installed program, staging the new program beside it, and the small shell
// scripts that swap it in and restart the application once this process has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

class QObject;

namespace orlix::UpdatePackage {

// Where things lie inside a package (absolute paths as installed, e.g. "/usr/bin/zavren-orlix").
struct Layout {
    std::string appPath;
    std::string supportDir;
};

struct Unpacked {
    std::string application;             // the program inside the expanded package
    std::optional<std::string> rootHash; // its "rootparts.sha256", when it can be read
    std::string version;                 // the package's Version field, empty when unreadable
};

// Expands `package` into `work`/"unpacked" and reads its version, without blocking the caller:
// `done` is called later on the caller's thread (which must run an event loop), with the result or
// the failure's text. Nothing happens once `context` is gone.
using UnpackDone = std::function<void(std::variant<Unpacked, std::string>)>;
void unpack(const std::string& package, const std::string& work, const Layout& layout, QObject* context,
            UnpackDone done);

// Whether this process may replace the installed program by rename: it owns the program and may
// write its folder.
bool canReplaceApp(const std::string& installedPath);

// The staged copy and the set-aside copy of the installed program, both beside it (same file system,
// so the swap is two renames).
std::string stagedPath(const std::string& installedPath);
std::string asidePath(const std::string& installedPath);

// Puts the new program at stagedPath(installedPath) (rename, or a copy across file systems), keeping
// its permission bits. Returns the failure's text, none on success.
std::optional<std::string> stage(const std::string& application, const std::string& installedPath);

// "--tray" when the window is hidden, "--installed" when it is shown.
const char* relaunchFlag(bool hidden);

// The script that waits for `pid` to end, swaps the staged program in (moving the old one back when
// the second rename fails) and starts the installed program.
std::string swapScript(int64_t pid, const std::string& installedPath, bool hidden);
// The script that waits for `pid` to end and starts the installed program (after the root helper has
// installed the package).
std::string restartScript(int64_t pid, const std::string& installedPath, bool hidden);

// Writes `script` to `path` atomically and starts "/bin/sh path" detached. Returns the failure's
// text, none once it runs.
std::optional<std::string> startScript(const std::string& path, const std::string& script);

} // namespace orlix::UpdatePackage
