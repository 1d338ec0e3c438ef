// Resolves the application's folders once per process and names every file inside them.
#include "OrlixCore/Service/Foundation/AppPaths.hpp"

#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orlix::AppPaths {

namespace {

// Works out the support and log folders and derives the paths of the files and spool folders from
// them. root() and logDir() go through fixed(), which asks productFolder() on the first call and
// keeps the answer in the shared Bases under its lock. productFolder() tries the XDG variable,
// then the home folder, then a private temporary folder. The setters store a path directly, so
// they belong before the first use of any path.
bool absolute(const std::optional<std::string>& s) { return s && !s->empty() && (*s)[0] == '/'; }

// The two settable base folders; values are fixed once first read.
struct Bases {
    std::mutex lock;
    std::optional<std::string> root;   // the support folder
    std::optional<std::string> logDir; // the log folder
};

// The function-local static is built on the first call, even when several threads arrive together.
Bases& bases() {
    static Bases b;
    return b;
}

// Keeping the first answer matters beyond speed: the mkdtemp fallback makes a new folder at every
// call, so the paths would otherwise drift apart. The lock is held while productFolder() runs, so
// nothing in there may call root() or logDir(), which would lock the same mutex again.
std::string fixed(std::optional<std::string>& slot, const char* variable, const char* homeRelative) {
    auto& b = bases();
    std::lock_guard<std::mutex> g(b.lock);
    if (!slot) slot = productFolder(processEnvironment(), variable, homeRelative);
    return *slot;
}

} // namespace

Environment processEnvironment() {
    Environment env;
    env.variable = [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
    env.accountHome = []() -> std::optional<std::string> {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when the system states no limit, and 16384 bytes are used then.
        std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 16384));
        passwd pw{};
        passwd* found = nullptr;
        // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
        // The strings in pw point into buf, hence the copy on return.
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr ||
            found->pw_dir == nullptr)
            return std::nullopt;
        return std::string(found->pw_dir);
    };
    const char* tmp = std::getenv("TMPDIR");
    env.tempBase = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    return env;
}

std::optional<std::string> privateTempFolder(const std::string& base) {
    const std::string mine = PrivateFiles::join(base, "orlix-" + std::to_string(getuid()));
    ::mkdir(mine.c_str(), 0700);
    struct stat st {};
    // The mkdir result is ignored because the folder usually exists already; this test decides.
    // lstat does not follow a symbolic link, so a link fails S_ISDIR. Mode 0750 fails too, as 0750
    // & 077 is 050.
    if (::lstat(mine.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0)
        return mine;
    // Someone else made it, or made it open to others: never use it.
    std::string pattern = PrivateFiles::join(base, "orlix-XXXXXX");
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    return std::string(name.data());
}

std::string productFolder(const Environment& env, const std::string& variable, const std::string& homeRelative) {
    const auto xdg = env.variable ? env.variable(variable) : std::nullopt;
    // An empty or relative value counts as unset, and the search moves on to the home folder.
    if (absolute(xdg)) return PrivateFiles::join(*xdg, productName);
    auto home = env.variable ? env.variable("HOME") : std::nullopt;
    if (!absolute(home) && env.accountHome) home = env.accountHome();
    if (absolute(home)) return PrivateFiles::join(PrivateFiles::join(*home, homeRelative), productName);
    const auto temp = privateTempFolder(env.tempBase);
    // With no private folder at all the files cannot be kept; a relative name at least never lands
    // in a folder that others share.
    return PrivateFiles::join(temp ? *temp : std::string("."), productName);
}

std::string root() { return fixed(bases().root, "XDG_DATA_HOME", ".local/share"); }
std::string logDir() { return fixed(bases().logDir, "XDG_STATE_HOME", ".local/state"); }

// The path is taken as given, without the product name appended.
void setRoot(const std::string& path) {
    std::lock_guard<std::mutex> g(bases().lock);
    bases().root = path;
}

void setLogDir(const std::string& path) {
    std::lock_guard<std::mutex> g(bases().lock);
    bases().logDir = path;
}

std::string spoolDir() { return PrivateFiles::join(root(), "spool"); }
std::string configFile() { return PrivateFiles::join(root(), "config.json"); }
std::string printersFile() { return PrivateFiles::join(root(), "printers.json"); }
std::string jobsFile() { return PrivateFiles::join(root(), "jobs.jsonl"); }
std::string incomingDir() { return PrivateFiles::join(spoolDir(), "incoming"); }
std::string doneDir() { return PrivateFiles::join(spoolDir(), "done"); }

std::string queueName(int64_t n) {
    if (n == 1) return productName;
    return std::string(productName) + " (" + std::to_string(n) + ")";
}

// CUPS does not allow spaces in queue names, hence the underscores: printer 2 is "Zavren_Orlix_2".
std::string cupsName(int64_t n) {
    if (n == 1) return "Zavren_Orlix";
    return "Zavren_Orlix_" + std::to_string(n);
}

// This resolves both base folders, so setRoot() and setLogDir() must come before it.
void ensureDirectories() {
    PrivateFiles::makeFolders(root());
    PrivateFiles::makeFolders(incomingDir());
    PrivateFiles::makeFolders(doneDir());
    PrivateFiles::makeFolders(logDir());
}

} // namespace orlix::AppPaths
